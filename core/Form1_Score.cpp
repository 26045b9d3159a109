/*
 * Passes the form's clear request to ScoreFile, which empties Module1's shared arrays.
 */
#include "core/Form1.h"
#include "core/ScoreFile.h"

void Form1::ClearNoteArrays() { ScoreFile::ClearNoteArrays(); }
