"""What the test servers share: a listening socket on a free port of 127.0.0.1, announced in a
file once connections are taken (written whole, so a reader never sees half a number)."""
import os
import socket


def listen_on_free_port():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    return listener


def announce(port_file, listener):
    with open(port_file + ".tmp", "w") as out:
        out.write(str(listener.getsockname()[1]))
    os.replace(port_file + ".tmp", port_file)
