# Sourced by the start commands: picks the window backend's executable.
# --web-engine=chromium (the default: Qt WebEngine, full-length playback
# through a Widevine module) or --web-engine=webkitgtk (smaller, previews
# only); the FENWA_WEB_ENGINE setting gives the default. Sets `binary`
# (relative to the checkout) and `args` (the arguments without the switch).
engine=${FENWA_WEB_ENGINE:-chromium}
args=()
for argument in "$@"; do
  case $argument in
    --web-engine=*) engine=${argument#--web-engine=} ;;
    *) args+=("$argument") ;;
  esac
done
case $engine in
  chromium) binary=build/host/fenwa-chromium ;;
  webkitgtk) binary=build/host/fenwa ;;
  *) echo "unknown web engine '$engine': chromium or webkitgtk" >&2; exit 2 ;;
esac
