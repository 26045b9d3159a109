#!/usr/bin/env python3
"""Writes the fuzz targets' seed files under corpus/ (small real files of each kind)."""
import math, os, struct, subprocess, sunau, tempfile, wave

here = os.path.dirname(os.path.abspath(__file__))

def put(target, name, data):
    folder = os.path.join(here, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)

def varlen(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.insert(0, 0x80 | (v & 0x7F))
        v >>= 7
    return bytes(out)

def smf(division, tracks, fmt=1):
    out = b'MThd' + struct.pack('>IHHH', 6, fmt, len(tracks), division)
    for body in tracks:
        body += b'\x00\xff\x2f\x00'
        out += b'MTrk' + struct.pack('>I', len(body)) + body
    return out

def tone(rate, seconds, channels):
    n = int(rate * seconds)
    return [int(8000 * math.sin(2 * math.pi * 440 * i / rate)) for i in range(n) for _ in range(channels)]

def wav(rate, seconds, channels, width):
    with tempfile.NamedTemporaryFile(suffix='.wav') as t:
        with wave.open(t.name, 'wb') as w:
            w.setnchannels(channels)
            w.setsampwidth(width)
            w.setframerate(rate)
            s = tone(rate, seconds, channels)
            w.writeframes(bytes((v >> 8) + 128 for v in s) if width == 1 else struct.pack('<%dh' % len(s), *s))
        return open(t.name, 'rb').read()

def au(rate, seconds, channels):
    with tempfile.NamedTemporaryFile(suffix='.au') as t:
        with sunau.open(t.name, 'wb') as w:
            w.setnchannels(channels)
            w.setsampwidth(2)
            w.setframerate(rate)
            s = tone(rate, seconds, channels)
            w.writeframes(struct.pack('>%dh' % len(s), *s))
        return open(t.name, 'rb').read()

def mp3(rate, seconds, channels, kbps, mode):
    with tempfile.TemporaryDirectory() as d:
        src, out = os.path.join(d, 'in.wav'), os.path.join(d, 'out.mp3')
        open(src, 'wb').write(wav(rate, seconds, channels, 2))
        subprocess.run(['lame', '--quiet', '-b', str(kbps), '-m', mode, src, out], check=True)
        return open(out, 'rb').read()

tempo = lambda us: b'\xff\x51\x03' + us.to_bytes(3, 'big')
notes = b''.join(b'\x00\x90' + bytes([60 + i, 100]) + varlen(240) + b'\x80' + bytes([60 + i, 0]) for i in range(8))
song = smf(480, [b'\x00' + tempo(500000) + b'\x00\xc0\x13' + notes + b'\x00' + tempo(1000000) + notes])
smpte = smf(0xE728, [notes], fmt=0)
slowest = smf(1, [b'\x00' + tempo(0xFFFFFF) + (varlen(0x0FFFFFFF) + b'\x90\x3c\x64') * 16])
two = smf(96, [b'\x00' + tempo(400000), b'\x00\xf0\x05\x7e\x7f\x09\x01\xf7' + notes])
rmi = lambda m: b'RIFF' + struct.pack('<I', len(m) + 12) + b'RMIDdata' + struct.pack('<I', len(m)) + m

for name, data in [('song.mid', song), ('smpte.mid', smpte), ('slowest.mid', slowest), ('two-tracks.mid', two)]:
    put('fuzz_midi_timing', name, data)
    put('fuzz_media_open', name, b'\x00' + data)
put('fuzz_midi_timing', 'song.rmi', rmi(song))
put('fuzz_media_open', 'song.rmi', b'\x01' + rmi(song))
put('fuzz_media_open', 'mono-8k.wav', b'\x02' + wav(8000, 0.1, 1, 2))
put('fuzz_media_open', 'stereo-8bit.wav', b'\x02' + wav(11025, 0.1, 2, 1))
put('fuzz_media_open', 'mono-8k.au', b'\x03' + au(8000, 0.1, 1))
put('fuzz_media_open', 'mono-8k.mp3', b'\x04' + mp3(8000, 0.3, 1, 8, 'm'))
put('fuzz_media_open', 'joint-stereo.mp3', b'\x04' + mp3(44100, 0.08, 2, 128, 'j'))

letters = 'Z S X D C V G B H N J M , F G H J K L : " Q W E R T Y U I O P { } 1 2 3 4 5 6 7 8 9 0 ]'.split(' ')
put('fuzz_key_scheme', 'keyboard.key', ''.join(l + '\r\n' for l in letters).encode('cp1252'))
put('fuzz_key_scheme', 'lines.key', ''.join(l + ('\n' if i % 3 else '\r') for i, l in enumerate(letters[:30])).encode())
put('fuzz_key_scheme', 'page.key', bytes(range(128, 172)).replace(b'\r', b'').replace(b'\n', b'') + b'\r\nlong line of box 36\r\n')

put('fuzz_encoder_wav', 'stereo-44k.wav', wav(44100, 0.02, 2, 2))
put('fuzz_encoder_wav', 'mono-8bit.wav', wav(22050, 0.1, 1, 1))
put('fuzz_encoder_wav', 'mono-16k.wav', wav(16000, 0.05, 1, 2))
