/*
 * Turns playback reports into activities and delivers the newest one to the chat client.
 * on_playback drops reports that change nothing visible; refresh publishes the rest under the
 * mutex with a new version number and starts a pump if none is running. The pump works on a pool
 * thread, connects when needed, sends, and repeats until the version it sent is the one wanted.
 */
#include "host/presence/chat_presence.h"

#include <cmath>

#include "host/json_reader.h"

namespace fenwa::presence {
namespace {

constexpr std::uint32_t kHandshake = 0;
constexpr std::uint32_t kFrame = 1;
constexpr std::uint32_t kClose = 2;
constexpr std::chrono::milliseconds kAnswerTimeout{2000};
// Activity texts: the client takes 2 to 128 characters.
constexpr std::size_t kMaxText = 128;

// The limit is applied to bytes, so the result never exceeds 128 characters either. Texts under
// two bytes get two spaces to reach the minimum.
std::string clipped(const std::string& text) {
  if (text.size() <= kMaxText) return text.size() < 2 ? text + "  " : text;
  // If the cut would fall inside a character, it moves back to that character's first byte: after
  // 127 ASCII letters and a two-byte letter, the result keeps 127 bytes.
  std::size_t end = kMaxText;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;  // whole UTF-8 characters
  return text.substr(0, end);
}

}  // namespace

std::optional<Json> chat_activity(const taskbar::NowPlaying& song, bool playing, std::int64_t now) {
  if (!playing || song.track_id.empty()) return std::nullopt;
  Json activity = {{"type", 2}, {"details", clipped(song.title)}, {"state", clipped(song.artist)}};
  // The start is reckoned back from the position. With now at 1000, position 30.4 and duration
  // 200, the start is 970000 ms and the end 1170000 ms. An unknown duration leaves the end out.
  const std::int64_t start = now - static_cast<std::int64_t>(std::llround(song.position));
  Json timestamps = {{"start", start * 1000}};
  if (song.duration > 0) timestamps["end"] = (start + static_cast<std::int64_t>(std::llround(song.duration))) * 1000;
  activity["timestamps"] = std::move(timestamps);
  if (song.artwork_url.rfind("https://", 0) == 0 && song.artwork_url.size() <= 256) {
    activity["assets"] = {{"large_image", song.artwork_url}, {"large_text", clipped(song.album.empty() ? song.title : song.album)}};
  }
  return activity;
}

std::shared_ptr<ChatPresence> ChatPresence::make(Hooks hooks) {
  return std::shared_ptr<ChatPresence>(new ChatPresence(std::move(hooks)));
}

void ChatPresence::on_playback(const taskbar::NowPlaying& song, bool playing) {
  std::optional<Json> activity = chat_activity(song, playing, hooks_.wall_now());
  // The same song going on as expected changes nothing; a new song, a pause or a seek does.
  const auto start_of = [](const Json& a) { return a["timestamps"]["start"].get<std::int64_t>(); };
  // The start time stays nearly constant while a song plays, so a shift over 2000 ms means a seek
  // or a pause between; smaller ones come from rounding and late reports. reported_once_ lets the
  // very first report through even when nothing plays.
  if (reported_once_ && activity.has_value() == reported_.has_value() &&
      (!activity || ((*activity)["details"] == (*reported_)["details"] && (*activity)["state"] == (*reported_)["state"] &&
                     std::llabs(start_of(*activity) - start_of(*reported_)) <= 2000))) {
    return;
  }
  reported_ = activity;
  reported_once_ = true;
  refresh();
}

void ChatPresence::refresh() {
  {
    std::lock_guard lock(mutex_);
    wanted_ = reported_;
    ++wanted_version_;
    // A running pump will notice the new version by itself. Setting the flag under the same lock
    // keeps a second pump from starting, which would share the connection.
    if (pumping_) return;
    pumping_ = true;
  }
  // The task holds a shared pointer, so the object outlives the pump.
  hooks_.blocking([self = shared_from_this()] { self->pump(); });
}

void ChatPresence::pump() {
  for (;;) {
    std::optional<Json> activity;
    std::uint64_t version = 0;
    {
      std::lock_guard lock(mutex_);
      // The check and the clearing of pumping_ happen under one lock, so a refresh either is seen
      // here or starts a new pump.
      if (sent_version_ == wanted_version_) {
        pumping_ = false;
        return;
      }
      activity = wanted_;
      version = wanted_version_;
    }
    // The settings and the socket are used without the lock, so a slow client cannot block refresh
    // on the main thread.
    const ChatSettings settings = hooks_.settings();
    if (!settings.enabled || settings.client_id.empty()) {
      if (connection_) send_activity(std::nullopt);
      connection_.reset();
    } else if (ensure_connected(settings.client_id) && !send_activity(activity)) {
      connection_.reset();  // the next report connects again
    }
    std::lock_guard lock(mutex_);
    // This records the version taken above, not the current one: if version 5 arrives while 4 is
    // being sent, the loop runs again. A failed send counts too, so it is not retried in a tight
    // loop.
    sent_version_ = version;
  }
}

bool ChatPresence::ensure_connected(const std::string& client_id) {
  // A changed identifier needs a new connection, because the identifier is given only in the
  // handshake.
  if (connection_ && connected_id_ == client_id) return true;
  connection_ = hooks_.connect();
  if (!connection_) return false;
  const Json handshake = {{"v", 1}, {"client_id", client_id}};
  std::optional<ChatFrame> answer;
  if (connection_->write(kHandshake, json_text(handshake))) answer = connection_->read(kAnswerTimeout);
  // READY, or a close ("Invalid Client ID") or nothing: only READY goes on.
  bool ready = false;
  if (answer && answer->op == kFrame) {
    try {
      const Json parsed = read_json(answer->json);
      ready = parsed.is_object() && parsed.contains("evt") && parsed["evt"] == "READY";
    } catch (const JsonReadError&) {
    }
  }
  if (!ready) {
    connection_.reset();
    return false;
  }
  connected_id_ = client_id;
  return true;
}

bool ChatPresence::send_activity(const std::optional<Json>& activity) {
  Json args = {{"pid", hooks_.pid}};
  // Leaving the activity out of the arguments is what clears it in the client.
  if (activity) args["activity"] = *activity;
  const Json command = {{"cmd", "SET_ACTIVITY"}, {"args", std::move(args)}, {"nonce", std::to_string(++nonce_)}};
  if (!connection_->write(kFrame, json_text(command))) return false;
  // Each command's answer is read before the next is sent, so answers do not pile up. A timeout or
  // a close makes the pump drop the connection.
  const std::optional<ChatFrame> answer = connection_->read(kAnswerTimeout);
  return answer && answer->op != kClose;
}

}  // namespace fenwa::presence
