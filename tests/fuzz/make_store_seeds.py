#!/usr/bin/env python3
"""Writes the store fuzz target's seeds: store files as the store makes them, damaged ones, hostile ones (code
in the schema) and logs that belong to the file or to another one. Each seed is the target's input: a flag
byte (1 = a log follows), the file's length (4 bytes, little-endian) when a log follows, the file, the log.
"rows_out_of_key_order" is not made here: it is an input a fuzz run found, kept as it was.
Usage: tests/fuzz/make_store_seeds.py [DIR]   (default: the store-seeds folder beside this script)"""
import os
import shutil
import sqlite3
import struct
import sys
import tempfile

TABLE = "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID"
MARK = 0x50434D53  # the store's application id
PROGRESS = "INSERT INTO entries VALUES('UDSTAR001', 3), ('SOPEN002', 1), ('LEVEL002', 1), ('SOUNDFLG', 1)"


def connect(path):
    db = sqlite3.connect(path, isolation_level=None)
    db.execute("PRAGMA page_size=512")  # small seeds fuzz faster
    return db


def store(path, identity, rows=PROGRESS):
    """A store file as the store leaves it after a clean close: its table, its mark and identity, WAL mode."""
    db = connect(path)
    db.execute("PRAGMA journal_mode=WAL")
    db.executescript(f"BEGIN; {TABLE}; {rows}; PRAGMA application_id={MARK}; PRAGMA user_version={identity}; COMMIT")
    db.close()


def with_open_log(path, identity, sql):
    """Runs sql in one transaction stamped with identity, and returns the log while the connection is open."""
    db = sqlite3.connect(path, isolation_level=None)
    db.execute("PRAGMA wal_autocheckpoint=0")
    db.executescript(f"BEGIN; {sql}; PRAGMA user_version={identity}; COMMIT")
    with open(path + "-wal", "rb") as f:
        log = f.read()
    db.close()
    return log


def read(path):
    with open(path, "rb") as f:
        return f.read()


def seed(out, name, main, log=None):
    data = bytes([0]) + main if log is None else bytes([1]) + struct.pack("<I", len(main)) + main + log
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "store-seeds")
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp()
    try:
        def fresh(name):
            return os.path.join(work, name)

        p = fresh("store")
        store(p, 1234567)
        good = read(p)
        seed(out, "store", good)
        seed(out, "empty", b"")
        seed(out, "text", b"not a database, " * 8)
        damaged = bytearray(good)
        for i in range(512, len(damaged)):
            damaged[i] ^= (i * 31) & 0xFF
        seed(out, "pages_overwritten", bytes(damaged))
        seed(out, "cut_short", good[:700])

        own = with_open_log(p, 1234567, "UPDATE entries SET value = 2 WHERE key = 'SOPEN002'")
        seed(out, "own_log", good, own)

        q = fresh("other")
        store(q, 7654321, "INSERT INTO entries VALUES('UDSTAR050', 3)")
        foreign = with_open_log(q, 7654321, "INSERT INTO entries VALUES('UDSTAR051', 1)")
        seed(out, "log_of_another_store", good, foreign)

        r = fresh("copy")
        shutil.copy(p, r)
        db = sqlite3.connect(r, isolation_level=None)
        db.execute("PRAGMA wal_autocheckpoint=0")
        db.execute("UPDATE entries SET value = 0 WHERE key = 'UDSTAR001'")
        unstamped = read(r + "-wal")
        db.close()
        seed(out, "log_without_header_page", good, unstamped)

        hostile = {
            "view_endless": "CREATE VIEW entries(key, value) AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
                            "SELECT n + 1 FROM r) SELECT 'k' || n, n FROM r",
            "trigger_wipe": f"{TABLE}; {PROGRESS}; CREATE TRIGGER wipe AFTER INSERT ON entries BEGIN "
                            "DELETE FROM entries; END",
            "trigger_slow": f"{TABLE}; {PROGRESS}; CREATE TRIGGER slow AFTER INSERT ON entries BEGIN SELECT "
                            "count(*) FROM (WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r "
                            "LIMIT 30000000) SELECT n FROM r); END",
            "virtual_table": "CREATE VIRTUAL TABLE entries USING fts4(key, value)",
            "another_table": f"{TABLE}; {PROGRESS}; CREATE TABLE more(x)",
            "check_constraint": "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL "
                                "CHECK (value < 10)) WITHOUT ROWID",
        }
        for name, sql in hostile.items():
            h = fresh(name)
            db = connect(h)
            db.executescript(sql)
            db.close()
            seed(out, name, read(h))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
