/*
 * Writes the entry page's content security policy and puts the nonce on its script elements. The
 * settings first replace or extend the default origins, then each directive is put together from
 * them into one string. The policy and the HTML must be given the same nonce, or the page's inline
 * scripts do not run.
 */
#include "host/shell/content_policy.h"

#include <array>
#include <span>
#include <stdexcept>

#include "host/platform/secure_random.h"

namespace fenwa {
namespace {

// The services the page talks to, by role. Each directive below names roles,
// never hosts, so a service's origin is written once.
struct Services {
  std::string apple_main = "https://*.apple.com";
  std::string itunes_store = "https://*.itunes.apple.com";
  std::string image_content = "https://*.mzstatic.com";
  std::string asset_content = "https://*.cdn-apple.com";
  std::string media_delivery = "https://*.aaplimg.com";
  std::string media_delivery_alt = "https://*.akamaized.net";
  std::string musickit_script = "https://js-cdn.music.apple.com";
  std::string token_service = "https://token.quelmint.com";
  std::vector<std::string> loopback = {"http://localhost:*", "ws://localhost:*", "http://127.0.0.1:*",
                                       "ws://127.0.0.1:*"};
  std::vector<std::string> configured;  // origins the settings point at (fakes)
};

// The token service and script addresses replace their defaults, while the API address is added
// beside them, so the default origins stay allowed. An address that origin_of cannot use changes
// nothing.
Services services_for(const Settings& settings) {
  Services services;
  if (settings.token_service_base) {
    if (auto origin = origin_of(*settings.token_service_base); !origin.empty()) services.token_service = origin;
  }
  if (settings.musickit_script_url) {
    if (auto origin = origin_of(*settings.musickit_script_url); !origin.empty()) services.musickit_script = origin;
  }
  if (settings.api_base) {
    if (auto origin = origin_of(*settings.api_base); !origin.empty()) services.configured.push_back(origin);
  }
  return services;
}

// Each directive ends in "; ", and content_security_policy relies on exactly these two characters
// when it cuts the last separator. An empty source is left out.
void append(std::string& policy, const char* directive, const std::vector<std::string>& sources) {
  policy += directive;
  for (const std::string& source : sources) {
    if (!source.empty()) policy += " " + source;
  }
  policy += "; ";
}

std::vector<std::string> joined(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

}  // namespace

// Each byte becomes two digits, high half first (0xa7 gives "a7"), so 18 random bytes make 36
// characters.
std::string new_script_nonce() {
  std::array<unsigned char, 18> bytes{};
  fill_secure_random(std::as_writable_bytes(std::span(bytes)));
  // Hexadecimal digits are base64 characters, as a nonce source must be.
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xf];
  }
  return text;
}

std::string origin_of(const std::string& url) {
  std::string::size_type scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return {};
  const std::string scheme = url.substr(0, scheme_end);
  if (scheme != "http" && scheme != "https") return {};
  const std::string::size_type host_begin = scheme_end + 3;
  const std::string::size_type host_end = url.find_first_of("/?#", host_begin);
  // Without a path, query or fragment host_end is npos; the count is then larger than what is
  // left, and substr stops at the end of the text.
  const std::string authority = url.substr(host_begin, host_end - host_begin);
  if (authority.empty()) return {};
  for (char c : authority) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    if (!allowed) return {};
  }
  return scheme + "://" + authority;
}

std::string content_security_policy(const std::string& own_origin, const std::string& nonce,
                                    const Settings& settings) {
  const Services s = services_for(settings);
  const std::string self = own_origin;
  std::string policy;
  append(policy, "default-src", {self});
  append(policy, "font-src", {self, "data:"});
  // The configured API origin is allowed here and for images and media, but not as a source of
  // scripts or frames.
  append(policy, "connect-src",
         joined(joined({self}, s.loopback),
                joined({s.apple_main, s.itunes_store, s.image_content, s.asset_content, s.media_delivery,
                        s.media_delivery_alt, "blob:", "data:", s.token_service},
                       s.configured)));
  // Browsers that know nonces ignore 'unsafe-inline' in a directive that has one, so inline script
  // needs the nonce there; older ones fall back to 'unsafe-inline'.
  append(policy, "script-src",
         {self, "'unsafe-inline'", "'nonce-" + nonce + "'", s.musickit_script, s.apple_main});
  append(policy, "style-src", {self, "'unsafe-inline'"});
  append(policy, "img-src",
         joined({self, "data:", "blob:", s.image_content, s.apple_main, s.itunes_store, s.asset_content},
                s.configured));
  append(policy, "media-src",
         joined({self, "blob:", "data:", s.apple_main, s.itunes_store, s.media_delivery, s.image_content},
                s.configured));
  append(policy, "frame-src", {self, s.apple_main, s.itunes_store});
  policy.resize(policy.size() - 2);  // the last "; "
  return policy;
}

}  // namespace fenwa

namespace fenwa {

// The character after the tag name decides: a space or a closing bracket means a script element,
// and the nonce becomes its first attribute. A longer name that begins the same way is copied
// unchanged.
std::string with_script_nonce(const std::string& html, const std::string& nonce) {
  static const std::string kTag = "<script";
  std::string out;
  std::string::size_type from = 0;
  // The search runs over the input, never over the output, and resumes after the seven characters
  // just matched, so no tag is handled twice and the loop ends.
  for (auto at = html.find(kTag); at != std::string::npos; at = html.find(kTag, from)) {
    const std::string::size_type after = at + kTag.size();
    out.append(html, from, after - from);
    if (after < html.size() && (html[after] == ' ' || html[after] == '>')) out += " nonce=\"" + nonce + "\"";
    from = after;
  }
  out.append(html, from, std::string::npos);
  return out;
}

}  // namespace fenwa
