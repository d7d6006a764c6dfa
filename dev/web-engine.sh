# Sourced by the start commands: picks the window backend's executable.
# --web-engine=webkitgtk (default for now: the Chromium backend is not yet
# run-tested) or --web-engine=chromium (Qt WebEngine, full-length playback
# through a Widevine module; builds with -DFENWA_CHROMIUM=ON); the
# FENWA_WEB_ENGINE setting gives the default. Sets `binary` (relative to the
# checkout), `cmake_options` and `args` (the arguments without the switch).
engine=${FENWA_WEB_ENGINE:-webkitgtk}
args=()
for argument in "$@"; do
  case $argument in
    --web-engine=*) engine=${argument#--web-engine=} ;;
    *) args+=("$argument") ;;
  esac
done
cmake_options=()
case $engine in
  chromium) binary=build/host/fenwa-chromium; cmake_options=(-DFENWA_CHROMIUM=ON) ;;
  webkitgtk) binary=build/host/fenwa ;;
  *) echo "unknown web engine '$engine': chromium or webkitgtk" >&2; exit 2 ;;
esac
