# Runs the tests' python3 scripts with the outside readers already imported.
#
#   python3 python_server.py NAME
#
# Started by karvo_python (python_client.cpp) when no server answers at the
# abstract socket NAME. Importing python3-ezdxf takes about half a second of
# processor time, more than most of the scripts the tests run with it, and
# the tests run some two hundred of them. The server imports ezdxf and PIL
# once, then forks a child for each request: the child takes the caller's
# standard input, output and error, its folder, environment and arguments,
# runs the script or the -c text as python3 would, and sends back the exit
# status. Only processes of the same user are served. The server ends after
# IDLE_SECONDS without a request.
import atexit
import gc
import io
import os
import runpy
import signal
import socket
import struct
import sys
import tempfile
import traceback

IDLE_SECONDS = 30
# Request: a 4-byte length, then NUL-separated fields: the folder, the count of
# arguments, the arguments, then the environment's NAME=VALUE entries. The
# caller's descriptors 0, 1 and 2 come with the first bytes.
MAX_REQUEST = 16 << 20


def preload():
    for name in ("ezdxf", "ezdxf.addons.iterdxf", "ezdxf.lldxf.tagger", "PIL.Image", "PIL.ImageDraw"):
        try:
            __import__(name)
        except Exception:
            pass


def receive(conn):
    data, fds, _, _ = socket.recv_fds(conn, 65536, 3)
    if len(fds) != 3 or len(data) < 4:
        raise ValueError("bad request")
    (length,) = struct.unpack("<I", data[:4])
    if length > MAX_REQUEST:
        raise ValueError("request too long")
    body = bytearray(data[4:])
    while len(body) < length:
        more = conn.recv(min(65536, length - len(body)))
        if not more:
            raise ValueError("short request")
        body += more
    fields = bytes(body).split(b"\0")
    folder = fields[0]
    argc = int(fields[1])
    args = [os.fsdecode(a) for a in fields[2 : 2 + argc]]
    env = {}
    for entry in fields[2 + argc :]:
        name, sep, value = entry.partition(b"=")
        if sep:
            env[os.fsdecode(name)] = os.fsdecode(value)
    return fds, folder, args, env


def standard_streams(env):
    # As python3 sets them up for a file or pipe: the locale's encoding (or
    # PYTHONIOENCODING), output buffered, errors line-buffered.
    encoding, errors = io.text_encoding(None), "strict"
    if env.get("PYTHONIOENCODING"):
        enc, _, err = env["PYTHONIOENCODING"].partition(":")
        encoding = enc or encoding
        errors = err or errors
    sys.stdin = io.TextIOWrapper(io.BufferedReader(io.FileIO(0, "rb", closefd=False)), encoding=encoding, errors=errors)
    sys.stdout = io.TextIOWrapper(io.BufferedWriter(io.FileIO(1, "wb", closefd=False)), encoding=encoding, errors=errors)
    sys.stderr = io.TextIOWrapper(
        io.BufferedWriter(io.FileIO(2, "wb", closefd=False)),
        encoding=encoding,
        errors="backslashreplace",
        line_buffering=True,
    )


def run(args):
    if args[0] == "-c":
        sys.argv = ["-c"] + args[2:]
        sys.path[0] = ""
        code = compile(args[1], "<string>", "exec")
        exec(code, {"__name__": "__main__", "__builtins__": __builtins__})
    else:
        script = args[0]
        sys.argv = list(args)
        sys.path[0] = os.path.dirname(os.path.realpath(script))
        runpy.run_path(script, run_name="__main__")


def exit_code(e):
    if e.code is None:
        return 0
    if isinstance(e.code, int):
        return e.code
    print(e.code, file=sys.stderr)
    return 1


def serve_one(conn):
    # The server leaves its children to the system; a script's own children
    # are waited for as under python3 itself.
    signal.signal(signal.SIGCHLD, signal.SIG_DFL)
    code = 1
    try:
        fds, folder, args, env = receive(conn)
        for target, fd in enumerate(fds):
            os.dup2(fd, target)
            os.close(fd)
        os.chdir(folder)
        os.environ.clear()
        os.environ.update(env)
        tempfile.tempdir = None
        standard_streams(env)
        try:
            run(args)
            code = 0
        except SystemExit as e:
            code = exit_code(e)
        except BaseException:
            traceback.print_exc()
            code = 1
        atexit._run_exitfuncs()
        for stream in (sys.stdout, sys.stderr):
            try:
                stream.flush()
            except Exception:
                code = 120
    except Exception:
        code = 1
    try:
        conn.sendall(struct.pack("<i", code))
    finally:
        os._exit(0)


def main():
    name = sys.argv[1]
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        listener.bind("\0" + name)
    except OSError:
        return  # another server answers at this name
    preload()
    # The imported modules' objects stay out of the children's collections:
    # a collection touches every object, and each page touched is copied.
    gc.collect()
    gc.freeze()
    listener.listen(64)
    listener.settimeout(IDLE_SECONDS)
    signal.signal(signal.SIGCHLD, signal.SIG_IGN)
    uid = os.getuid()
    while True:
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            return
        conn.settimeout(None)
        _, peer_uid, _ = struct.unpack("3i", conn.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, 12))
        if peer_uid != uid:
            conn.close()
            continue
        if os.fork() == 0:
            listener.close()
            serve_one(conn)
        conn.close()


if __name__ == "__main__":
    main()
