#!/usr/bin/python3
"""Accessibility audit of the running converter, read the way a screen reader
reads it: through AT-SPI.

Run it through tools/a11y_audit.sh, which starts a private X server, a window
manager, a session bus with the accessibility bus and the program. On its own:

    a11y_audit.py --pid PID [--out DIR] [STEP]...

Every step audits whatever windows of the program are showing afterwards:
    audit:LABEL           audit as things stand
    key:KEYS              xdotool key KEYS (e.g. key:Escape, key:alt+h)
    menu:Menu/Item        open a menu from the keyboard (Alt+mnemonic, arrows,
                          Return) and pick the item whose name starts with Item;
                          "#N" for either picks by place, in any language
                          ("#-1/#-1": the last menu's last item)
    click:NAME            click the showing control named NAME (e.g. "Look up")
    focus:N               press Tab N times and list what takes the focus
    rows:N                a showing table (the grid) has at least N rows
    shot:LABEL            screenshot only
    wait:SECONDS
Each audit prints every object (role, name, description, text, states,
extents), a list of problems, and takes a screenshot of the X screen into DIR.
The exit status is 1 when any problem was found.
"""

import argparse
import os
import subprocess
import sys
import time

import pyatspi

SCREEN_W, SCREEN_H = 1024, 768

INTERACTIVE = {
    "push button", "toggle button", "check box", "radio button", "combo box",
    "text", "entry", "password text", "spin button", "menu item",
    "check menu item", "radio menu item", "menu", "page tab", "table",
    "tree table", "list", "list box", "tree", "slider",
}
# Roles whose visible text is what a screen reader speaks as the name.
NAME_IS_TEXT = {"label", "static"}

problems = []
shots = []


def safe(f, default=None):
    try:
        return f()
    except Exception:
        return default


def states_of(acc):
    st = safe(acc.getState)
    if st is None:
        return set()
    names = set()
    for s, n in ((pyatspi.STATE_SHOWING, "showing"), (pyatspi.STATE_VISIBLE, "visible"),
                 (pyatspi.STATE_FOCUSABLE, "focusable"), (pyatspi.STATE_FOCUSED, "focused"),
                 (pyatspi.STATE_ENABLED, "enabled"), (pyatspi.STATE_ACTIVE, "active"),
                 (pyatspi.STATE_MODAL, "modal"), (pyatspi.STATE_EDITABLE, "editable"),
                 (pyatspi.STATE_SELECTED, "selected"), (pyatspi.STATE_CHECKED, "checked")):
        if st.contains(s):
            names.add(n)
    return names


def text_of(acc):
    t = safe(acc.queryText)
    if t is None:
        return None
    return safe(lambda: t.getText(0, -1))


def extents_of(acc):
    c = safe(acc.queryComponent)
    if c is None:
        return None
    e = safe(lambda: c.getExtents(pyatspi.DESKTOP_COORDS))
    if e is None:
        return None
    return (e.x, e.y, e.width, e.height)


def path_of(chain):
    return " > ".join(f"{r}:{n!r}" if n else r for r, n in chain[-3:])


def labelled(acc):
    for r in safe(acc.getRelationSet, []) or []:
        if safe(r.getRelationType) == pyatspi.RELATION_LABELLED_BY and safe(r.getNTargets, 0):
            return True
    return False


def check(acc, role, name, st, text, ext, chain, where):
    showing = "showing" in st
    label = path_of(chain)
    if role in INTERACTIVE and not name.strip():
        # A closed menu's items are not showing, but a screen reader reads
        # them when the menu opens: an empty name there is still a fault.
        if showing or role in ("menu item", "menu", "page tab"):
            problems.append((where, "no name", label))
    if role in NAME_IS_TEXT and text is not None and showing:
        if text.strip() and text.strip() != name.strip():
            problems.append((where, f"label text {text!r} but name {name!r}", label))
    if role == "combo box" and name.strip() and showing:
        values = set()
        for i in range(safe(lambda: acc.childCount, 0) or 0):
            c = safe(lambda: acc.getChildAtIndex(i))
            if c is None:
                continue
            values.add(text_of(c) or "")
            for j in range(min(safe(lambda: c.childCount, 0) or 0, 300)):
                values.add(safe(lambda: c.getChildAtIndex(j).name, "") or "")
        # On Linux Qt names a combo box by its value and ignores
        # setAccessibleName: only a label relation (a buddy label) tells a
        # screen reader what the box is for.
        if name in values and not labelled(acc):
            problems.append((where, f"named by its value {name!r} and no label relation", label))
    if role == "combo box" and showing:
        # As a stock Qt combo box: a list child with the current item
        # selected, or the value as text.
        has_value = bool((text_of(acc) or "").strip())
        for i in range(safe(lambda: acc.childCount, 0) or 0):
            c = safe(lambda: acc.getChildAtIndex(i))
            if c is None:
                continue
            if safe(c.getRoleName) in ("list", "list box", "table", "tree"):
                for j in range(min(safe(lambda: c.childCount, 0) or 0, 400)):
                    item = safe(lambda: c.getChildAtIndex(j))
                    if item is not None and "selected" in states_of(item):
                        has_value = True
                        break
            elif (text_of(c) or "").strip() or safe(c.getRoleName) in ("text", "entry"):
                # An editable box's value is its edit's text, empty or not.
                has_value = True
        if not has_value:
            problems.append((where, "combo box exposes no value (no selected list item, no text)", label))
    if role == "page tab" and not name.strip():
        problems.append((where, "tab page without a name", label))
    if showing and ext is not None and role not in ("application",):
        x, y, w, h = ext
        if w <= 0 or h <= 0:
            if role in INTERACTIVE or role in NAME_IS_TEXT:
                problems.append((where, f"zero size {ext}", label))
        elif x < 0 or y < 0 or x + w > SCREEN_W or y + h > SCREEN_H:
            # Parts of a view scrolled out of sight; Qt reports a header's
            # sections as showing wherever they are scrolled to.
            if role not in ("filler", "scroll pane", "viewport", "table cell", "column header",
                            "row header", "table column header", "table row header", "table row",
                            "list item", "tree item"):
                problems.append((where, f"outside the {SCREEN_W}x{SCREEN_H} screen {ext}", label))


def walk(acc, depth, chain, where, out, only_showing_windows):
    role = safe(acc.getRoleName, "?")
    name = safe(lambda: acc.name, "") or ""
    desc = safe(lambda: acc.description, "") or ""
    st = states_of(acc)
    if depth == 1 and only_showing_windows and "showing" not in st:
        return
    text = text_of(acc)
    ext = extents_of(acc)
    chain = chain + [(role, name)]
    cells = role in ("table cell", "list item", "tree item")
    line = "  " * depth + f"[{role}] name={name!r}"
    if desc:
        line += f" desc={desc!r}"
    if text is not None and text != name:
        line += f" text={text[:80]!r}"
    line += " {" + ",".join(sorted(st & {"showing", "visible", "focusable", "focused", "checked"})) + "}"
    if ext:
        line += f" @{ext}"
    if labelled(acc):
        line += " (labelled)"
    out.append(line)
    check(acc, role, name, st, text, ext, chain, where)
    n = safe(lambda: acc.childCount, 0) or 0
    # A big grid has a cell object per cell: show the first rows only.
    limit = 40 if role in ("table", "tree table", "list", "tree") else 500
    for i in range(min(n, limit)):
        child = safe(lambda: acc.getChildAtIndex(i))
        if child is not None:
            walk(child, depth + 1, chain, where, out, only_showing_windows)
    if n > limit:
        out.append("  " * (depth + 1) + f"... {n - limit} more children")
    _ = cells


def find_app(pid, timeout=30):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and safe(app.get_process_id) == pid:
                if safe(lambda: app.childCount, 0):
                    return app
        time.sleep(0.5)
    sys.exit(f"no accessible application with process id {pid}: is the accessibility bus up?")


APP_PID = 0


def screenshot(out_dir, label):
    """The whole screen, and each of the program's windows on its own: with
    openbox's frames a root capture may show a dialog's inside as black."""
    if not out_dir:
        return
    time.sleep(1.0)  # let a window that just opened paint
    convert = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
    base = os.path.join(out_dir, f"{len(shots):02d}-{label}")
    captures = [(["-root"], base)]
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(APP_PID)],
                         capture_output=True, text=True, timeout=20).stdout.split()
    for n, wid in enumerate(ids):
        captures.append((["-id", wid], f"{base}-window{n}"))
    for how, name in captures:
        try:
            subprocess.run(["xwd", *how, "-silent", "-out", name + ".xwd"], check=True, timeout=20)
            subprocess.run([convert, name + ".xwd", name + ".png"], check=True, timeout=30)
            os.remove(name + ".xwd")
            shots.append(name + ".png")
        except Exception as e:  # a missing convert still leaves the .xwd
            shots.append(f"{name}.xwd ({e})")


def audit(app, label, out_dir):
    out = [f"=== {label} ==="]
    walk(app, 0, [], label, out, True)
    print("\n".join(out))
    screenshot(out_dir, label)


def all_objects(acc, depth=0):
    yield acc
    n = safe(lambda: acc.childCount, 0) or 0
    if safe(acc.getRoleName) in ("table", "tree table") or depth > 30:
        return
    for i in range(min(n, 500)):
        c = safe(lambda: acc.getChildAtIndex(i))
        if c is not None:
            yield from all_objects(c, depth + 1)


def showing(acc):
    return "showing" in states_of(acc)


def xdo(*args):
    subprocess.run(["xdotool", *args], check=False, timeout=20)
    time.sleep(0.4)


def key(keys):
    for k in keys.split():
        xdo("key", "--clearmodifiers", k)


def find_showing(app, role, name_prefix):
    for a in all_objects(app):
        if safe(a.getRoleName) == role and (safe(lambda: a.name, "") or "").startswith(name_prefix) and showing(a):
            return a
    return None


def mnemonic(acc):
    act = safe(acc.queryAction)
    if act is None:
        return None
    for i in range(safe(lambda: act.nActions, 0) or 0):
        kb = safe(lambda: act.getKeyBinding(i), "") or ""
        for part in kb.split(";"):
            if part.lower().startswith("<alt>"):
                return "alt+" + part[5:].lower()
    return None


def menu_titles(app):
    for a in all_objects(app):
        if safe(a.getRoleName) == "menu bar" and showing(a):
            return [c for c in (safe(lambda: a.getChildAtIndex(i)) for i in range(a.childCount)) if c is not None]
    return []


def open_menu(app, menu_path):
    menu_name, _, item_name = menu_path.partition("/")
    if menu_name.startswith("#"):
        titles = menu_titles(app)
        try:
            title = titles[int(menu_name[1:])]
            menu_name = safe(lambda: title.name, "") or "?"
        except (ValueError, IndexError):
            title = None
    else:
        title = find_showing(app, "menu", menu_name) or find_showing(app, "menu item", menu_name)
    if title is None:
        problems.append(("menu", f"no showing menu {menu_name!r}", menu_path))
        return
    # Qt does not expose a menu title's Alt key through AT-SPI: try Alt with
    # the title's first letter and click the title when no menu came up.
    k = mnemonic(title) or "alt+" + menu_name[0].lower()
    key(k)
    time.sleep(0.5)
    popup = next((c for c in (safe(lambda: title.getChildAtIndex(i)) for i in range(title.childCount))
                  if c is not None and safe(c.getRoleName) == "popup menu"), title)
    if not showing(popup):
        print(f"(menu {menu_name!r}: {k} did not open it, clicking the title)")
        x, y, w, h = extents_of(title)
        xdo("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
        time.sleep(0.5)
    if not item_name:
        return
    items = [c for c in (safe(lambda: popup.getChildAtIndex(i)) for i in range(popup.childCount))
             if c is not None and safe(c.getRoleName) != "separator"
             and "enabled" in states_of(c)]
    names = [safe(lambda: c.name, "") for c in items]
    if item_name.startswith("#"):
        try:
            idx = range(len(items))[int(item_name[1:])]
        except (ValueError, IndexError):
            idx = None
    else:
        idx = next((i for i, n in enumerate(names) if n.startswith(item_name)), None)
    if idx is None:
        problems.append(("menu", f"no item {item_name!r} in {names}", menu_path))
        key("Escape")
        return
    # Opening from the keyboard highlights the first item.
    for _ in range(idx):
        key("Down")
    key("Return")
    time.sleep(1.0)


def click(app, name):
    for a in all_objects(app):
        if (safe(lambda: a.name, "") or "") == name and showing(a) and safe(a.getRoleName) in INTERACTIVE:
            x, y, w, h = extents_of(a)
            xdo("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
            time.sleep(1.0)
            return
    problems.append(("click", f"no showing control named {name!r}", name))


def focused(app):
    # Hidden widgets may keep a stale focused state: take a showing one.
    # A tab bar keeps saying focused after the focus moved into its page.
    found = [a for a in all_objects(app) if {"focused", "showing"} <= states_of(a)]
    others = [a for a in found if safe(a.getRoleName) != "page tab"]
    return (others or found or [None])[-1]


def focus_walk(app, n):
    print(f"=== focus order ({n} x Tab) ===")
    seen = []
    for i in range(n):
        key("Tab")
        a = focused(app)
        if a is None:
            print(f"  {i + 1}: (nothing focused)")
            continue
        role, name = safe(a.getRoleName, "?"), safe(lambda: a.name, "") or ""
        print(f"  {i + 1}: [{role}] {name!r} @{extents_of(a)}")
        if not name.strip() and role != "table cell":
            problems.append(("focus", "focus lands on a control without a name", f"{role}"))
        seen.append((role, name))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--pid", type=int, required=True)
    ap.add_argument("--out", default="")
    ap.add_argument("steps", nargs="*")
    args = ap.parse_args()
    if args.out:
        os.makedirs(args.out, exist_ok=True)
    global APP_PID
    APP_PID = args.pid
    app = find_app(args.pid)
    time.sleep(1.0)
    for step in args.steps or ["audit:start"]:
        kind, _, arg = step.partition(":")
        if kind == "audit":
            audit(app, arg or "audit", args.out)
        elif kind == "shot":
            screenshot(args.out, arg or "shot")
        elif kind == "key":
            key(arg)
        elif kind == "menu":
            open_menu(app, arg)
        elif kind == "click":
            click(app, arg)
        elif kind == "focus":
            focus_walk(app, int(arg or 20))
        elif kind == "rows":
            # The transaction grid: the output panel's list of accounts is a
            # table too, and holds fewer rows.
            tables = [a for a in all_objects(app) if safe(a.getRoleName) == "table" and showing(a)]
            rows = max((safe(lambda t=t: t.queryTable().nRows, 0) for t in tables), default=0)
            print(f"=== rows: {rows} ===")
            if rows < int(arg or 1):
                problems.append(("rows", f"{rows} rows shown, {arg} expected", "table"))
        elif kind == "wait":
            time.sleep(float(arg))
        else:
            sys.exit(f"unknown step {step!r}")
    print("=== problems ===")
    seen = set()
    for where, what, path in problems:
        k = (what, path)
        if k in seen:
            continue
        seen.add(k)
        print(f"[{where}] {what}: {path}")
    print(f"{len(seen)} problem(s)")
    if shots:
        print("screenshots:\n  " + "\n  ".join(shots))
    return 1 if seen else 0


if __name__ == "__main__":
    sys.exit(main())
