// Tells velmar which application has the focus: GNOME Shell gives no D-Bus client that, so
// this owns a name on the session bus, answers what has the focus and which windows are
// open, and signals every change. Nothing else is read or shown.
const { Gio, GLib } = imports.gi;

const BUS_NAME = 'org.vorsk.Telvorin.GnomeFocus';
const OBJECT_PATH = '/org/vorsk/Telvorin/Focus';
const INTERFACE = `
<node>
  <interface name="org.vorsk.Telvorin.Focus">
    <method name="Focused">
      <arg type="as" direction="out" name="ids"/>
      <arg type="s" direction="out" name="title"/>
    </method>
    <method name="Windows">
      <arg type="a(ss)" direction="out" name="windows"/>
    </method>
    <signal name="FocusChanged">
      <arg type="as" name="ids"/>
      <arg type="s" name="title"/>
    </signal>
  </interface>
</node>`;

// The ids velmar compares: the Wayland app_id (or the sandboxed application's), and both
// parts of an X window's WM_CLASS.
function idsOf(window) {
    if (!window)
        return [];
    const ids = [window.get_gtk_application_id(), window.get_sandboxed_app_id(),
        window.get_wm_class_instance(), window.get_wm_class()];
    return ids.filter((id, i) => id && ids.indexOf(id) === i);
}

class FocusService {
    Focused() {
        const window = global.display.focus_window;
        return [idsOf(window), window ? window.get_title() || '' : ''];
    }

    Windows() {
        return global.get_window_actors()
            .map(actor => actor.meta_window)
            .filter(window => !window.skip_taskbar)
            .map(window => [idsOf(window)[0] || '', window.get_title() || '']);
    }
}

class Extension {
    enable() {
        this._service = new FocusService();
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this._service);
        this._object.export(Gio.DBus.session, OBJECT_PATH);
        this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
        this._focusId = global.display.connect('notify::focus-window', () => {
            const [ids, title] = this._service.Focused();
            this._object.emit_signal('FocusChanged', new GLib.Variant('(ass)', [ids, title]));
        });
    }

    disable() {
        global.display.disconnect(this._focusId);
        Gio.bus_unown_name(this._nameId);
        this._object.unexport();
        this._object = null;
        this._service = null;
    }
}

function init() {
    return new Extension();
}
