// The tray icon on Linux: a StatusNotifierItem registered with the desktop's
// org.kde.StatusNotifierWatcher, its menu served as com.canonical.dbusmenu.
// The icon counts as shown while the watcher is on the bus, took the item and
// says a tray host is registered. Calls to the watcher never wait (answers
// come back on the main loop, 5 s at most, and only of the expected types);
// calls from the bus are checked by GDBus against the interfaces below, and
// a batch of menu events acts on a few of them only.
#include <gio/gio.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/app_info.h"
#include "host/desktop/taskbar_icons.h"
#include "host/desktop/tray_backend.h"
#include "host/platform/linux/session_bus_linux.h"

namespace fenwa::presence {
namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr int kCallTimeoutMs = 5000;
// Menu events acted on per EventGroup call; a menu click sends one.
constexpr std::size_t kMaxEventsPerCall = 4;
// Separators have no id of their own: on the bus they are this plus their place.
constexpr gint32 kSeparatorIds = 1000;

// GDBus holds incoming calls to these signatures, so the handlers unpack arguments without
// checking types. The order counts: start() registers the first interface as the item and the
// second as the menu. Several handlers let their last branch stand for the one name left over, so
// a method or property added here needs a branch of its own there.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewToolTip"/>
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
  </interface>
  <interface name="com.canonical.dbusmenu">
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
  </interface>
</node>)xml";

// The menu's ids on the bus: 0 is the root, an item has its own id.
class StatusNotifierTray final : public TrayBackend {
 public:
  ~StatusNotifierTray() override {
    // Calls still under way end later on the main loop with G_IO_ERROR_CANCELLED. Their callbacks
    // return on that error before they touch the tray, which is freed by then.
    g_cancellable_cancel(cancellable_);
    // start() can stop early, so each of these may be unset. The handlers were registered with a
    // bare `this`, so they have to be gone before the object is.
    if (watch_id_) g_bus_unwatch_name(watch_id_);
    for (const guint subscription : subscriptions_) g_dbus_connection_signal_unsubscribe(connection_, subscription);
    if (item_id_) g_dbus_connection_unregister_object(connection_, item_id_);
    if (menu_id_) g_dbus_connection_unregister_object(connection_, menu_id_);
    if (node_) g_dbus_node_info_unref(node_);
    if (connection_) {
      // Closing also ends the unique name under which the item was registered with the watcher.
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
    g_object_unref(cancellable_);
  }

  // Exports both objects before it watches for the watcher, because a tray host may read the item
  // as soon as it is registered. Without a session bus, or when an object can't be exported, it
  // stops early: the `shown` hook is then not called and the icon counts as not shown.
  void start(const TrayMenu& menu, Hooks hooks) override {
    menu_ = menu;
    hooks_ = std::move(hooks);
    connection_ = connect_session_bus();
    if (!connection_) return;
    node_ = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable item_vtable{&StatusNotifierTray::on_item_call, &StatusNotifierTray::on_item_property,
                                                  nullptr, {}};
    static const GDBusInterfaceVTable menu_vtable{&StatusNotifierTray::on_menu_call, &StatusNotifierTray::on_menu_property,
                                                  nullptr, {}};
    item_id_ = g_dbus_connection_register_object(connection_, kItemPath, node_->interfaces[0], &item_vtable, this,
                                                 nullptr, nullptr);
    menu_id_ = g_dbus_connection_register_object(connection_, kMenuPath, node_->interfaces[1], &menu_vtable, this,
                                                 nullptr, nullptr);
    if (!item_id_ || !menu_id_) return;
    // Both signals only lead to a new question. When one host unregisters another may still be
    // there, so the signal alone does not say whether the icon is shown.
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
      subscriptions_.push_back(g_dbus_connection_signal_subscribe(
          connection_, kWatcherName, kWatcherName, signal, kWatcherPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
          [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer self) {
            auto* tray = static_cast<StatusNotifierTray*>(self);
            // Before the watcher has taken the item the answer would count as not shown anyway,
            // and the reply to the registration asks by itself.
            if (tray->registered_) tray->ask_host_registered();
          },
          this, nullptr));
    }
    // The first handler also runs when the watcher is already on the bus, so this one place covers
    // the start, a watcher that comes late and one that restarts.
    watch_id_ = g_bus_watch_name_on_connection(
        connection_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, gpointer self) {
          static_cast<StatusNotifierTray*>(self)->register_item();
        },
        [](GDBusConnection*, const gchar*, gpointer self) {
          auto* tray = static_cast<StatusNotifierTray*>(self);
          // The registration went with the watcher. Clearing the flag also makes an answer still
          // on its way report the icon as not shown.
          tray->registered_ = false;
          tray->report(false);
        },
        this, nullptr);
  }

  void set_menu(const TrayMenu& menu) override {
    // Compared before `menu_` is replaced; afterwards the two would always be equal.
    const bool tooltip_changed = menu.tooltip != menu_.tooltip;
    menu_ = menu;
    ++revision_;
    // Without an exported item there is nobody to tell, so the new menu is only stored.
    if (!item_id_) return;
    // The 0 is the root, meaning that the whole layout is out of date. The revision is the one
    // GetLayout answers with from now on: 2 after the first change, as it starts at 1.
    g_dbus_connection_emit_signal(connection_, nullptr, kMenuPath, kMenuInterface, "LayoutUpdated",
                                  g_variant_new("(ui)", revision_, 0), nullptr);
    if (tooltip_changed) {
      // The signal carries no text; a host that shows the tooltip reads the ToolTip property
      // again.
      g_dbus_connection_emit_signal(connection_, nullptr, kItemPath, kItemInterface, "NewToolTip", nullptr, nullptr);
    }
  }

 private:
  // Passes on changes only, so repeated answers with the same result do not call the hook again.
  void report(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    if (hooks_.shown) hooks_.shown(shown);
  }

  // Hands the item to the watcher (a new one, or the same after a restart).
  void register_item() {
    // Cleared before the call: until the watcher has accepted the item, an answer to an earlier
    // question must not show it.
    registered_ = false;
    report(false);
    // The item is named by the connection's unique bus name alone, so the watcher looks for it
    // under the standard path, which is why kItemPath has to stay as it is. The flag keeps the
    // call from starting a watcher that is not running.
    g_dbus_connection_call(connection_, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", g_dbus_connection_get_unique_name(connection_)), G_VARIANT_TYPE("()"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, cancellable_,
                           [](GObject* source, GAsyncResult* result, gpointer self) {
                             GError* error = nullptr;
                             GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                             // Cancellation ends here too, before `self` is used. After a refusal
                             // or a timeout the item stays unregistered until the watcher's name
                             // appears on the bus again.
                             if (!reply) {
                               g_error_free(error);  // cancelled (self is gone), refused, or no answer
                               return;
                             }
                             g_variant_unref(reply);
                             auto* tray = static_cast<StatusNotifierTray*>(self);
                             tray->registered_ = true;
                             tray->ask_host_registered();
                           },
                           this);
  }

  // Whether a tray host shows the registered items. One question at a time:
  // signals arriving meanwhile ask once more after the answer.
  void ask_host_registered() {
    // Three signals during one question set the flag three times but lead to a single further
    // question. That one is needed because the answer under way may be older than the last signal.
    if (asking_) {
      ask_again_ = true;
      return;
    }
    asking_ = true;
    g_dbus_connection_call(connection_, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, cancellable_,
                           [](GObject* source, GAsyncResult* result, gpointer self) {
                             GError* error = nullptr;
                             GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                             // This has to be tested before `self` is used. Other errors, such as
                             // a timeout, fall through and count as no host, so that `asking_` is
                             // cleared and later signals can ask again.
                             if (!reply && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                               g_error_free(error);  // the tray is gone
                               return;
                             }
                             bool host = false;
                             if (reply) {
                               GVariant* value = nullptr;
                               g_variant_get(reply, "(v)", &value);
                               // The reply type only promises a variant, whose content may be of
                               // another type, so it is checked before it is read as a boolean.
                               host = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
                               g_variant_unref(value);
                               g_variant_unref(reply);
                             } else {
                               g_error_free(error);
                             }
                             auto* tray = static_cast<StatusNotifierTray*>(self);
                             tray->asking_ = false;
                             // The watcher may have left or restarted since the question was sent,
                             // so its answer counts only while the item is registered.
                             tray->report(tray->registered_ && host);
                             if (tray->ask_again_) {
                               // Cleared before asking, or each answer would lead to another
                               // question without end.
                               tray->ask_again_ = false;
                               tray->ask_host_registered();
                             }
                           },
                           this);
  }

  // ---- the menu ----

  // Whether `name` is wanted by a request listing `names` (none listed: all).
  static bool wanted(const std::set<std::string>& names, const char* name) { return names.empty() || names.count(name); }

  static std::set<std::string> name_set(GVariant* names) {
    std::set<std::string> set;
    GVariantIter iter;
    g_variant_iter_init(&iter, names);
    // "&s" lends a pointer into `names`. The set makes its own copies, so callers may release the
    // variant afterwards.
    const gchar* name = nullptr;
    while (g_variant_iter_next(&iter, "&s", &name)) set.insert(name);
    return set;
  }

  // The entry with bus id `id`: an item's own id, or kSeparatorIds plus a separator's place.
  const TrayMenuItem* item(gint32 id) const {
    for (std::size_t i = 0; i < menu_.items.size(); ++i) {
      // No entry has the bus id 0, so the root is not found here; callers that accept the root
      // test for 0 themselves.
      if (bus_id(i) == id) return &menu_.items[i];
    }
    return nullptr;
  }
  // A menu of item 1, a separator and item 2 has the bus ids 1, 1001 and 2. Item ids end at 999,
  // so the two ranges can't meet. A separator's id follows its place and so can change with a new
  // menu.
  gint32 bus_id(std::size_t index) const {
    const TrayMenuItem& entry = menu_.items[index];
    return entry.id != 0 ? entry.id : kSeparatorIds + static_cast<gint32>(index);
  }

  // Returns a floating dictionary with the wanted properties that apply to the entry. An item has
  // a label, enabled and visible; a separator has its type and visible; the root has only
  // children-display. An unknown id gives an empty dictionary, so callers that must refuse one
  // check it first.
  GVariant* properties(gint32 id, const std::set<std::string>& names) const {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    if (id == 0) {
      if (wanted(names, "children-display")) {
        g_variant_builder_add(&builder, "{sv}", "children-display", g_variant_new_string("submenu"));
      }
    } else if (const TrayMenuItem* entry = item(id)) {
      if (entry->id == 0) {
        if (wanted(names, "type")) g_variant_builder_add(&builder, "{sv}", "type", g_variant_new_string("separator"));
      } else {
        if (wanted(names, "label")) {
          g_variant_builder_add(&builder, "{sv}", "label", g_variant_new_string(entry->label.c_str()));
        }
        if (wanted(names, "enabled")) {
          g_variant_builder_add(&builder, "{sv}", "enabled", g_variant_new_boolean(entry->enabled));
        }
      }
      if (wanted(names, "visible")) g_variant_builder_add(&builder, "{sv}", "visible", g_variant_new_boolean(TRUE));
    }
    return g_variant_builder_end(&builder);
  }

  // The menu is one level deep, so only the root has children and they are built with depth 0. A
  // depth of 0 gives the root alone, while 1 and -1 (no limit) give the same full menu.
  GVariant* layout(gint32 id, gint32 depth, const std::set<std::string>& names) const {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    if (id == 0 && depth != 0) {
      for (std::size_t i = 0; i < menu_.items.size(); ++i) {
        g_variant_builder_add(&children, "v", layout(bus_id(i), 0, names));
      }
    }
    // g_variant_new ends the `children` builder and takes over the floating properties, so nothing
    // is left to free here.
    return g_variant_new("(i@a{sv}av)", id, properties(id, names), &children);
  }

  // The action of a menu event from the tray host: a click on a known, enabled item; 0 for none.
  int clicked(gint32 id, const gchar* kind) const {
    // The root gives no entry and so ends as 0, which can stand for "no action" because clickable
    // items have other ids. The enabled test also stops a click sent from a menu the host drew
    // before the item was disabled.
    const TrayMenuItem* entry = item(id);
    if (!entry || entry->id == 0 || !entry->enabled || std::string(kind) != "clicked") return 0;
    return entry->id;
  }

  // Acts on the clicked `items` once the answer to their call has left: an
  // action may change the menu, or end the process (quit) before an answer in the queue.
  void act_after_answer(std::vector<int> items) const {
    items.erase(std::remove(items.begin(), items.end(), 0), items.end());
    if (items.empty() || !hooks_.activate) return;
    // `tray` is not owned. The cancelled flush is what tells the callback that it is gone.
    struct Pending {
      const StatusNotifierTray* tray;
      std::vector<int> items;
    };
    g_dbus_connection_flush(connection_, cancellable_,
                            [](GObject* source, GAsyncResult* result, gpointer data) {
                              // Takes ownership back first, so the data is freed on every way out,
                              // the cancelled one included.
                              std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
                              GError* error = nullptr;
                              // Any other failure still runs the actions: the user did click, even
                              // if the answer could not be sent.
                              if (!g_dbus_connection_flush_finish(G_DBUS_CONNECTION(source), result, &error)) {
                                const bool gone = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                                g_error_free(error);
                                if (gone) return;  // the tray is gone
                              }
                              for (const int id : pending->items) pending->tray->hooks_.activate(id);
                            },
                            new Pending{this, std::move(items)});
  }

  // Every branch answers the invocation exactly once, on its error path too. The answer uses the
  // invocation up, so it must not be touched afterwards.
  void menu_call(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation) const {
    if (method == "GetLayout") {
      gint32 parent = 0, depth = 0;
      GVariant* names = nullptr;
      g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
      const std::set<std::string> wanted_names = name_set(names);
      g_variant_unref(names);
      // properties() would give an unknown id an empty dictionary, which would look like a real
      // but bare entry, so such an id is refused here.
      if (parent != 0 && !item(parent)) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no such item");
        return;
      }
      g_dbus_method_invocation_return_value(invocation,
                                            g_variant_new("(u@(ia{sv}av))", revision_, layout(parent, depth, wanted_names)));
    } else if (method == "GetGroupProperties") {
      GVariant* ids = nullptr;
      GVariant* names = nullptr;
      g_variant_get(parameters, "(@ai@as)", &ids, &names);
      // Each known item once, however often (or many) the ids are asked.
      std::set<gint32> asked;
      gsize count = 0;
      const auto* values = static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
      // With items 1 and 2, a request for 2, 2, 77 and 0 leaves 0 and 2: duplicates fall together
      // and unknown ids are left out without an error. `values` points into `ids`, which is
      // therefore released only after this loop.
      for (gsize i = 0; i < count; ++i) {
        if (values[i] == 0 || item(values[i])) asked.insert(values[i]);
      }
      const std::set<std::string> wanted_names = name_set(names);
      g_variant_unref(ids);
      g_variant_unref(names);
      GVariantBuilder builder;
      g_variant_builder_init(&builder, G_VARIANT_TYPE("a(ia{sv})"));
      for (const gint32 id : asked) g_variant_builder_add(&builder, "(i@a{sv})", id, properties(id, wanted_names));
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &builder));
    } else if (method == "GetProperty") {
      gint32 id = 0;
      const gchar* name = nullptr;
      g_variant_get(parameters, "(i&s)", &id, &name);
      // Builds a dictionary limited to the one name and looks the value up in it. An unknown id
      // and a property the entry does not have, such as a separator's label, both end as "no such
      // property".
      GVariant* all = properties(id, {name});
      GVariant* value = g_variant_lookup_value(all, name, nullptr);
      // The dictionary is still floating, so it is sunk first to make this the owner of the
      // reference it drops. `value` has a reference of its own and outlives it.
      g_variant_unref(g_variant_ref_sink(all));
      if (!value) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no such property");
        return;
      }
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
      g_variant_unref(value);
    } else if (method == "Event") {
      gint32 id = 0;
      const gchar* kind = nullptr;
      // The null pointers skip the event's data and timestamp, which play no part here.
      g_variant_get(parameters, "(i&svu)", &id, &kind, nullptr, nullptr);
      // Events for the root are accepted; clicked() turns them into 0, and act_after_answer drops
      // that.
      if (id != 0 && !item(id)) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no such item");
        return;
      }
      g_dbus_method_invocation_return_value(invocation, nullptr);
      act_after_answer({clicked(id, kind)});
    } else if (method == "EventGroup") {
      GVariantIter iter;
      GVariant* events = g_variant_get_child_value(parameters, 0);
      g_variant_iter_init(&iter, events);
      GVariantBuilder errors;
      g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
      std::vector<int> clicks;
      std::size_t error_count = 0;
      gint32 id = 0;
      const gchar* kind = nullptr;
      // Known events fill the four places whether or not they are clicks, and unknown ids are
      // reported up to the same limit. Of ten events with three unknown ids, the answer lists
      // those three and the first four of the other seven are looked at. `kind` points into
      // `events`, so that is released after the loop.
      while (g_variant_iter_next(&iter, "(i&svu)", &id, &kind, nullptr, nullptr)) {
        if (id != 0 && !item(id)) {
          if (++error_count <= kMaxEventsPerCall) g_variant_builder_add(&errors, "i", id);
        } else if (clicks.size() < kMaxEventsPerCall) {
          clicks.push_back(clicked(id, kind));
        }
      }
      g_variant_unref(events);
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
      act_after_answer(std::move(clicks));
    } else if (method == "AboutToShow") {
      // set_menu announces each change at once, so there is nothing left to update just before the
      // menu opens.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    } else {  // AboutToShowGroup
      // The group form gives the same answer: no updates needed and no errors, whatever ids were
      // asked.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai@ai)", g_variant_new("ai", nullptr),
                                                                      g_variant_new("ai", nullptr)));
    }
  }

  // ---- the item ----

  GVariant* item_property(const std::string& name) const {
    if (name == "Category") return g_variant_new_string("ApplicationStatus");
    if (name == "Id") return g_variant_new_string(app_info::kIdentifier);
    if (name == "Title") return g_variant_new_string(app_info::kName);
    if (name == "Status") return g_variant_new_string("Active");
    if (name == "WindowId") return g_variant_new_int32(0);
    if (name == "IconName") return g_variant_new_string(app_info::kIdentifier);
    if (name == "IconPixmap") return icon_pixmaps();
    // False asks the host to send a plain click as Activate, which on_item_call acts on, and not
    // to open the menu for it.
    if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (name == "Menu") return g_variant_new_object_path(kMenuPath);
    // ToolTip: icon name, icon pixmaps, title, text.
    return g_variant_new("(s@a(iiay)ss)", "", g_variant_new("a(iiay)", nullptr), app_info::kName,
                         menu_.tooltip.c_str());
  }

  // The drawn play sign, for a tray host whose icon theme lacks the application's icon.
  static GVariant* icon_pixmaps() {
    // The colour is fixed: this does not look at the desktop's theme.
    const taskbar::IconImage image = taskbar::draw_button_icon(taskbar::IconKind::Play, taskbar::kDarkThemeColour);
    GByteArray* bytes = g_byte_array_sized_new(static_cast<guint>(image.pixels.size() * 4));
    for (const std::uint32_t pixel : image.pixels) {
      // Shifting puts the bytes in the order alpha, red, green, blue on any machine, which is what
      // the host expects: 0xFFFF6B88 becomes FF FF 6B 88. Copying the integers as they lie in
      // memory would reverse them on little-endian ones.
      const guint8 argb[4] = {static_cast<guint8>(pixel >> 24), static_cast<guint8>(pixel >> 16),
                              static_cast<guint8>(pixel >> 8), static_cast<guint8>(pixel)};
      g_byte_array_append(bytes, argb, 4);
    }
    // This copies the 24 × 24 × 4 = 2304 bytes, so the array can be released right after it.
    GVariant* data = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes->data, bytes->len, 1);
    g_byte_array_unref(bytes);
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    g_variant_builder_add(&builder, "(ii@ay)", taskbar::kIconSize, taskbar::kIconSize, data);
    return g_variant_builder_end(&builder);
  }

  static void on_item_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                           GDBusMethodInvocation* invocation, gpointer self) {
    // All four item methods get the same empty answer. It goes first because the hook below may
    // run the host's own code; ContextMenu, SecondaryActivate and Scroll do nothing further.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // A click shows or hides the window; the menu is the tray host's to show.
    const auto* tray = static_cast<StatusNotifierTray*>(self);
    if (std::string(method) == "Activate" && tray->hooks_.activate_icon) tray->hooks_.activate_icon();
  }

  static GVariant* on_item_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                    GError**, gpointer self) {
    return static_cast<StatusNotifierTray*>(self)->item_property(name);
  }

  static void on_menu_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    static_cast<StatusNotifierTray*>(self)->menu_call(method, parameters, invocation);
  }

  // These answers are fixed, so unlike the other handlers this one does not need the tray.
  static GVariant* on_menu_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                    GError**, gpointer) {
    const std::string property = name;
    if (property == "Version") return g_variant_new_uint32(3);
    if (property == "TextDirection") return g_variant_new_string("ltr");
    if (property == "Status") return g_variant_new_string("normal");
    return g_variant_new_strv(nullptr, 0);  // IconThemePath
  }

  Hooks hooks_;
  TrayMenu menu_;
  // Sent with each layout and raised by every set_menu, so a host can tell whether the layout it
  // holds is current.
  guint32 revision_ = 1;
  GDBusConnection* connection_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  // Made with the object, so the destructor can cancel and release it even when start() was not
  // called.
  GCancellable* cancellable_ = g_cancellable_new();
  // Like the other ids GDBus gives out, 0 means not registered; set_menu uses this to see whether
  // anyone can be told.
  guint item_id_ = 0;
  guint menu_id_ = 0;
  guint watch_id_ = 0;
  std::vector<guint> subscriptions_;
  bool registered_ = false;  // the watcher took the item
  bool asking_ = false;      // a question to the watcher is under way
  // A signal came while `asking_` was set, so the answer under way may be out of date.
  bool ask_again_ = false;
  // What the hook was told last. It starts as false, so a first report of "not shown" is not
  // passed on.
  bool shown_ = false;
};

}  // namespace

// Construction does not touch the bus; start() connects. Where there is no session bus the caller
// still gets a tray, one that does not report itself as shown.
std::unique_ptr<TrayBackend> make_platform_tray() { return std::make_unique<StatusNotifierTray>(); }

}  // namespace fenwa::presence
