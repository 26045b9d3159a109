# Sourced by the scripts that hear the real program: sound_desktop BUILD OUT BODY [ARGS...] runs
# the bash code BODY on a desktop of its own (Xvfb at 1600x1000 with openbox, a private sound
# server whose null sink "capsink" can be recorded from capsink.monitor, a fresh home) once the
# program has started and shown its main window. BODY sees $build, $out, its ARGS as $1..., and
# click X Y; the program, the server and the window manager end after it. The grab tool is built
# into BUILD. Needs: xvfb, openbox, xdotool, pulseaudio, pulseaudio-utils, libasound2-plugins.
sound_desktop() {
  local build=$1 out=$2 body=$3 here home rc=0
  shift 3
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  # shellcheck disable=SC2046
  c++ -std=c++17 -fPIC "$here/grab.cpp" -o "$build/grab" $(pkg-config --cflags --libs Qt6Gui)
  home="$(mktemp -d)"
  chmod 700 "$home"
  printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' >"$home/.asoundrc"
  xvfb-run -a -s "-screen 0 1600x1000x24" env HOME="$home" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home" ASAN_OPTIONS=detect_leaks=0 bash -c '
    build=$0 out=$1 body=$2
    shift 2
    openbox & wm=$!
    pulseaudio --daemonize=no --exit-idle-time=-1 -n --load="module-null-sink sink_name=capsink" \
      --load=module-native-protocol-unix & pa=$!
    sleep 2
    "$build/mellora" 2>"$out/stderr.txt" & app=$!
    sleep 9
    click() { xdotool mousemove "$1" "$2" click 1; }
    eval "$body"
    kill "$app"; wait "$app" || true
    kill "$pa" "$wm"; wait "$pa" "$wm" || true' "$build" "$out" "$body" "$@" || rc=$?
  rm -rf "$home"
  return "$rc"
}
