"""Another program on the X11 clipboard that offers several targets at once (text beside
HTML, text beside a password manager's hint), which xclip cannot do. Used by the
end-to-end tests; needs python3-xlib."""

import threading

from Xlib import X, Xatom, display
from Xlib.protocol import event


class ClipboardOwner:
    """Owns the CLIPBOARD selection with the given targets (name -> bytes) until
    close() or until another program takes the selection."""

    def __init__(self, targets):
        self._display = display.Display()
        self._targets = {self._display.intern_atom(name): (name, data) for name, data in targets.items()}
        self._clipboard = self._display.intern_atom("CLIPBOARD")
        self._targets_atom = self._display.intern_atom("TARGETS")
        screen = self._display.screen()
        self._window = screen.root.create_window(0, 0, 1, 1, 0, screen.root_depth)
        self._window.set_selection_owner(self._clipboard, X.CurrentTime)
        self._display.flush()
        self._closed = threading.Event()
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        while not self._closed.is_set():
            if not self._display.pending_events():
                self._closed.wait(0.01)
                continue
            e = self._display.next_event()
            if e.type == X.SelectionClear:
                return
            if e.type == X.SelectionRequest:
                self._answer(e)

    def _answer(self, request):
        prop = request.property or request.target
        if request.target == self._targets_atom:
            atoms = [self._targets_atom] + list(self._targets)
            request.requestor.change_property(prop, Xatom.ATOM, 32, atoms)
        elif request.target in self._targets:
            request.requestor.change_property(prop, request.target, 8, self._targets[request.target][1])
        else:
            prop = X.NONE  # refused
        notify = event.SelectionNotify(time=request.time, requestor=request.requestor, selection=request.selection,
                                       target=request.target, property=prop)
        request.requestor.send_event(notify)
        self._display.flush()

    def close(self):
        self._closed.set()
        self._thread.join(2)
        self._display.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
