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

# desktop_entry EXEC: the desktop entry for fenwa: links that the start
# commands write for the user, starting EXEC; the package's second action (the
# installed WebKitGTK program) is left out, since these entries name one build.
desktop_entry() {
  sed -e "s#@FENWA_BINARY@#$1#" -e '/^Actions=/d' -e '/^\[Desktop Action /,$d' "$(dirname "${BASH_SOURCE[0]}")/../packaging/linux/com.quelmint.fenwa.desktop.in"
}
