/*
 * Fills the command table with the shell_* commands, each registered to run on the main thread.
 * Window commands act on the calling web view's window through context.app.shell, store commands
 * share the one KvStores in `components`, and the URL command goes through the system's default
 * handler. The lambdas hold references into `components`, taken at registration and used on every
 * later call. Commands without a result of their own answer null.
 */
#include "host/shell/shell_commands.h"

#include "host/app_state.h"
#include "host/platform/url_opener.h"

namespace fenwa {
namespace {

// The window of the calling web view.
std::string window_of(const CallContext& context) { return context.caller.empty() ? "main" : context.caller; }

// A window command: runs `action` on the caller's window and answers null.
Command window_command(std::string name, bool (Shell::*action)(const std::string&)) {
  // Calling through a member pointer still dispatches virtually, so one helper serves whichever
  // Shell implementation is running.
  return {std::move(name), Runs::Main, {}, [action](const Json&, CallContext& context) -> Json {
            (context.app.shell->*action)(window_of(context));
            // The action's bool is discarded: the page gets null even when the window does not
            // exist.
            return nullptr;
          }};
}

}  // namespace

void add_shell_commands(CommandTable& table, ShellComponents& components) {
  table.add(window_command("shell_window_show", &Shell::show));
  table.add(window_command("shell_window_minimize", &Shell::minimize));
  table.add(window_command("shell_window_toggle_maximize", &Shell::toggle_maximize));
  table.add(window_command("shell_window_close", &Shell::close));
  table.add(window_command("shell_window_start_drag", &Shell::start_drag));
  table.add({"shell_window_is_maximized", Runs::Main, {}, [](const Json&, CallContext& context) -> Json {
               // A window that is missing or cannot answer is reported as not maximized, so the
               // page always receives a boolean.
               return context.app.shell->is_maximized(window_of(context)).value_or(false);
             }});
  table.add({"shell_deep_link_get_current", Runs::Main, {}, [&components](const Json&, CallContext&) -> Json {
               // The page can tell two cases apart: an unset optional answers null, while a list
               // that is set but empty answers [].
               if (!components.startup_deep_links) return nullptr;
               return *components.startup_deep_links;
             }});

  // Capturing this local reference by reference binds the lambdas to the KvStores object itself,
  // so they stay valid after this function returns.
  KvStores& stores = components.stores;
  table.add({"shell_store_load", Runs::Main, {{"path", arg::string()}}, [&stores](const Json& args, CallContext&) -> Json {
               stores.load(args["path"]);
               return nullptr;
             }});
  table.add({"shell_store_entries", Runs::Main, {{"path", arg::string()}},
             [&stores](const Json& args, CallContext&) -> Json { return stores.entries(args["path"]); }});
  table.add({"shell_store_set", Runs::Main, {{"path", arg::string()}, {"key", arg::string()}, {"value", arg::any(), true}},
             [&stores](const Json& args, CallContext&) -> Json {
               stores.set(args["path"], args["key"], args["value"]);
               return nullptr;
             }});
  table.add({"shell_store_delete", Runs::Main, {{"path", arg::string()}, {"key", arg::string()}},
             [&stores](const Json& args, CallContext&) -> Json {
               stores.erase(args["path"], args["key"]);
               return nullptr;
             }});
  table.add({"shell_store_save", Runs::Main, {{"path", arg::string()}}, [&stores](const Json& args, CallContext&) -> Json {
               stores.save(args["path"]);
               return nullptr;
             }});

  table.add({"shell_open_url", Runs::Main, {{"url", arg::string()}}, [](const Json& args, CallContext&) -> Json {
               const std::string url = args["url"];
               // Checked before the handler is called, so a refused address never reaches the
               // system; the page sees the error text with the address appended.
               if (!is_openable_url(url)) throw CommandError("不允许打开的地址: " + url);
               // The opener reports success as an empty string; any other text is the reason,
               // which is passed on to the page.
               if (std::string error = open_with_default_handler(url); !error.empty()) {
                 throw CommandError("打开链接失败: " + error);
               }
               return nullptr;
             }});
}

}  // namespace fenwa
