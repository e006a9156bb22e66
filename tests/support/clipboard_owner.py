"""Other programs on the X11 clipboard that xclip cannot play: one offering several
targets at once (text beside HTML, text beside a password manager's hint), and one that
hands its text over slowly or never. Used by the end-to-end tests; needs python3-xlib."""

import threading
import time

from Xlib import X, Xatom, display
from Xlib.protocol import event


class _SelectionOwner:
    """What the owners here share: a connection and a window of their own, the CLIPBOARD
    selection taken once their targets are set up, a thread serving the requests, and
    the end."""

    def __init__(self):
        self._display = display.Display()
        self._clipboard = self._display.intern_atom("CLIPBOARD")
        self._targets_atom = self._display.intern_atom("TARGETS")

    def _own(self):
        screen = self._display.screen()
        self._window = screen.root.create_window(0, 0, 1, 1, 0, screen.root_depth)
        self._window.set_selection_owner(self._clipboard, X.CurrentTime)
        self._display.sync()
        self._closed = threading.Event()
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _notify(self, request, prop):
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


class ClipboardOwner(_SelectionOwner):
    """Owns the CLIPBOARD selection with the given targets (name -> bytes) until
    close() or until another program takes the selection."""

    def __init__(self, targets):
        super().__init__()
        self._targets = {self._display.intern_atom(name): (name, data) for name, data in targets.items()}
        self._own()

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
        self._notify(request, prop)


class SlowOwner(_SelectionOwner):
    """Owns the CLIPBOARD selection offering one text target and hands it over as a
    peer with little to spare would: an incremental (INCR) transfer of one byte every
    `pace` seconds. With `silent`, it answers no request at all, not even for its
    targets. Serves until close() or until another program takes the selection."""

    def __init__(self, text, pace=1.5, silent=False, target="UTF8_STRING"):
        super().__init__()
        self._text, self._pace, self._silent = text, pace, silent
        self._target = self._display.intern_atom(target)
        self._incr = self._display.intern_atom("INCR")
        self.chunks_sent = 0
        self._transfers = {}  # (requestor id, property) -> bytes still to send
        self._own()

    def _serve(self):
        next_chunk = 0.0
        while not self._closed.is_set():
            while self._display.pending_events():
                e = self._display.next_event()
                if e.type == X.SelectionClear:
                    return
                if e.type == X.SelectionRequest and not self._silent:
                    self._answer(e)
                elif e.type == X.PropertyNotify and e.state == X.PropertyDelete:
                    key = (e.window.id, e.atom)
                    if key in self._transfers:
                        self._transfers[key][1] = True  # the requestor asks for the next chunk
            now = time.monotonic()
            if now >= next_chunk:
                for (_, prop), state in list(self._transfers.items()):
                    remaining, asked, requestor = state
                    if not asked:
                        continue
                    state[1] = False
                    requestor.change_property(prop, self._target, 8, remaining[:1])
                    state[0] = remaining[1:]
                    self.chunks_sent += 1
                    if not remaining:
                        del self._transfers[(requestor.id, prop)]
                self._display.flush()
                next_chunk = now + self._pace
            self._closed.wait(0.01)

    def _answer(self, request):
        prop = request.property or request.target
        if request.target == self._targets_atom:
            request.requestor.change_property(prop, Xatom.ATOM, 32, [self._targets_atom, self._target])
        elif request.target == self._target:
            # Told of the requestor's deletions, each of which asks for one more chunk.
            request.requestor.change_attributes(event_mask=X.PropertyChangeMask)
            request.requestor.change_property(prop, self._incr, 32, [len(self._text)])
            self._transfers[(request.requestor.id, prop)] = [self._text, False, request.requestor]
        else:
            prop = X.NONE
        self._notify(request, prop)
