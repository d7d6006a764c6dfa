#pragma once
// The content security policy of the entry page, built from one list of the
// outside services' origins. Services pointed elsewhere by the settings (the
// offline fakes) are allowed through the same list.
#include <string>
#include <vector>

#include "host/config/settings.h"

namespace fenwa {

// Random per-start value for script-src's nonce, base64 text.
std::string new_script_nonce();

// The origin ("scheme://host[:port]") of an absolute http(s) address, or an
// empty string when it is not one or holds characters a policy cannot carry.
std::string origin_of(const std::string& url);

// The policy header value for the entry page served from `own_origin`.
std::string content_security_policy(const std::string& own_origin, const std::string& nonce,
                                    const Settings& settings);

}  // namespace fenwa

namespace fenwa {

// The entry page's HTML with `nonce` set on each of its script elements, so
// that they run under the policy; the page hands it on to scripts it adds
// (a script element's `nonce` property).
std::string with_script_nonce(const std::string& html, const std::string& nonce);

}  // namespace fenwa
