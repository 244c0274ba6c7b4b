#!/usr/bin/env python3
"""Sets up the demo library's download list so that it visibly works right after start-up.

    demo/seed_downloads.py --db KV5_DB --course COURSE_JSON --content CONTENT_DIR
                           --folder COURSE_FOLDER [--ctl-port PORT]

On every run it:
- opens the night-download window now: "dlfrom" = the current local hour, "dltill" = 24;
- queues the course's last two video lessons (normal variant), the first of them partly
  fetched already (40 % of its file, copied from the served one), the second not at all;
  their files in the course folder are replaced, so each run shows the list working again;
- with --ctl-port, asks the reference server to send each of them at about a tenth of its
  size per second, so the progress can be watched (about ten seconds per lesson).

Only the demo library (the database and folder given) is touched. Standard library only.
"""
import argparse
import datetime
import json
import os
import sqlite3
import sys
import urllib.parse
import urllib.request


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--db", required=True)
    ap.add_argument("--course", required=True)
    ap.add_argument("--content", required=True)
    ap.add_argument("--folder", required=True)
    ap.add_argument("--ctl-port", type=int)
    args = ap.parse_args()

    with open(args.course, encoding="utf-8") as f:
        course = json.load(f)
    lid, cid, cpath = course["lid"].lower(), course["cid"].lower(), course["cpath"].lower()
    videos = [e for e in course["data"] if e.get("type") == "vid" and e.get("stat") == 1]
    if len(videos) < 2:
        sys.exit("seed_downloads: the demo course has fewer than two videos")
    partial, queued = videos[-2], videos[-1]
    served = os.path.join(args.content, lid, cpath, cid)
    os.makedirs(args.folder, exist_ok=True)

    db = sqlite3.connect(args.db)
    with db:
        hour = datetime.datetime.now().hour
        db.execute("REPLACE INTO configs (key, val) VALUES ('dlfrom', ?)", (str(hour).encode(),))
        db.execute("REPLACE INTO configs (key, val) VALUES ('dltill', ?)", (b"24",))
        for entry in (partial, queued):
            mid = entry["_id"].lower()
            db.execute("DELETE FROM downloads WHERE lid=? AND cid=? AND mid=? AND low=0",
                       (bytes.fromhex(lid), bytes.fromhex(cid), bytes.fromhex(mid)))
        for entry in (partial, queued):
            mid = entry["_id"].lower()
            db.execute("INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES (?, ?, ?, 0, ?, ?)",
                       (bytes.fromhex(lid), bytes.fromhex(cid), bytes.fromhex(mid), entry["size"][0], entry["name"]))
    db.close()

    for entry in (partial, queued):
        path = os.path.join(args.folder, entry["_id"].lower() + ".kivo")
        if os.path.exists(path):
            os.remove(path)
    with open(os.path.join(served, partial["_id"].lower() + ".kivo"), "rb") as f:
        data = f.read()
    with open(os.path.join(args.folder, partial["_id"].lower() + ".kivo"), "wb") as f:
        f.write(data[: len(data) * 4 // 10])

    if args.ctl_port:
        for entry in (partial, queued):
            query = urllib.parse.urlencode({"rate": max(1, entry["size"][0] // 10),
                                            "path": entry["_id"].lower() + ".kivo"})
            url = "http://127.0.0.1:%d/_ctl/fault?%s" % (args.ctl_port, query)
            urllib.request.urlopen(urllib.request.Request(url), timeout=5).read()


if __name__ == "__main__":
    main()
