#!/usr/bin/env python3
"""Holds many connections open against a server for a while: idle keep-alive ones (a request
answered, then silence) and slow ones (a header sent a byte now and then). Connections the
server closes at its deadlines are opened again, so the numbers stay up.
Usage: hold_connections.py PORT IDLE SLOW SECONDS"""
import selectors
import socket
import sys
import time

port, idle_n, slow_n, seconds = (int(a) for a in sys.argv[1:5])
sel = selectors.DefaultSelector()
REQUEST = b"GET /fixed HTTP/1.1\r\nHost: b\r\n\r\n"
SLOW = b"GET /health HTTP/1.1\r\nX-Slow: " + b"a" * 4000


def open_one(kind):
    s = socket.socket()
    s.setblocking(False)
    s.connect_ex(("127.0.0.1", port))
    state = {"kind": kind, "sent": 0}
    if kind == "idle":
        state["pending"] = REQUEST
    sel.register(s, selectors.EVENT_READ | selectors.EVENT_WRITE, state)


for _ in range(idle_n):
    open_one("idle")
for _ in range(slow_n):
    open_one("slow")
end = time.time() + seconds
last_trickle = 0.0
reopened = 0
while time.time() < end:
    for key, events in sel.select(timeout=0.2):
        s, st = key.fileobj, key.data
        try:
            if events & selectors.EVENT_WRITE:
                if st.get("pending"):
                    st["pending"] = st["pending"][s.send(st["pending"]):]
                sel.modify(s, selectors.EVENT_READ, st)
            if events & selectors.EVENT_READ:
                if not s.recv(65536):
                    raise ConnectionError
        except (ConnectionError, OSError):
            sel.unregister(s)
            s.close()
            reopened += 1
            open_one(st["kind"])
    if time.time() - last_trickle >= 1.0:  # one byte a second for each slow connection
        last_trickle = time.time()
        for key in list(sel.get_map().values()):
            st = key.data
            if st["kind"] == "slow" and st["sent"] < len(SLOW):
                try:
                    key.fileobj.send(SLOW[st["sent"]:st["sent"] + 1])
                    st["sent"] += 1
                except OSError:
                    pass
print(f"held {idle_n} idle and {slow_n} slow connections for {seconds} s; reopened {reopened} the server closed")
