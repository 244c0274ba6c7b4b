#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets, one folder per target under OUTDIR.

Usage: gen_seeds.py OUTDIR. A seed named valid_* is one its parser must take, invalid_* one
it must refuse; the test that replays the seeds checks both. The inputs are the test suite's
own fixtures: well-formed documents and files, and the malformed ones the tests refuse.

.kivo layout: header, index (lead byte, size in the width of the high nibble), packets
(flags byte + payload)."""
import os
import struct
import sys


def width(lead):
    hi = lead >> 4
    return hi if 1 <= hi <= 3 else 4


def kivo(entries, duration=10, video=False, aextra=b"\x12\x10", vextra=b"\x01\x64\x00\x28\xff\xe1"):
    """entries: list of (lead, flags byte, payload)."""
    na = sum(1 for e in entries if e[0] & 0x0F == 0)
    nv = len(entries) - na
    b = b"mp4s" + bytes([1, 1 if video else 0]) + struct.pack(">IIHH", duration, na, 8, len(aextra))
    b += aextra + struct.pack(">HH", 2, 44100)
    if video:
        b += struct.pack(">IHH", nv, 0, len(vextra)) + vextra + struct.pack(">HH", 320, 240)
    for lead, _, payload in entries:
        b += bytes([lead]) + (len(payload) + 1).to_bytes(width(lead), "big")
    for _, flags, payload in entries:
        b += bytes([flags]) + payload
    return b


def A(i, hi=0, n=3):
    return ((hi << 4), 0, bytes([i & 0xFF]) * n)


def V(i, key, hi=0, n=5, flags=0):
    return ((hi << 4) | (2 if key else 1), flags, bytes([0x80 | (i & 0x7F)]) * n)


KID = "5f2b0c9e8d7a6b5c4d3e2f10"


def kivo_seeds():
    seeds = {}
    seeds["valid_audio_only"] = kivo([A(i, hi=i % 5) for i in range(24)], duration=1)
    gop = []
    for g in range(6):
        gop.append(V(g, True, hi=1))
        for m in range(7):
            if m % 3 == 2:
                gop.append(V(m, False, hi=2, flags=m & 1))
            gop.append(A(m, hi=3))
    seeds["valid_video_gops"] = kivo(gop, duration=21, video=True)
    seeds["valid_video_first"] = kivo([V(0, True), V(1, False), A(0), V(2, False), A(1), A(2), V(3, True), A(3)],
                                      duration=4, video=True)
    big = []
    for g in range(12):
        big.append(V(g, True, hi=1, n=1))
        big += [A(m, hi=1, n=1) for m in range(9)]
    seeds["valid_last100"] = kivo(big, duration=108, video=True)
    seeds["valid_no_key"] = kivo([A(0), A(1), V(0, False), A(2), A(3)], duration=4, video=True)
    seeds["valid_truncated"] = kivo([A(i, n=40) for i in range(10)], duration=1)[:-100]
    seeds["invalid_magic"] = b"mp4t" + seeds["valid_audio_only"][4:]
    seeds["invalid_duration_0"] = kivo([A(0), A(1)], duration=0)
    seeds["invalid_short_index"] = kivo([A(i) for i in range(8)], duration=1)[:40]
    return {k + ".kivo": v for k, v in seeds.items()}


def document_seeds():
    """Summary, content list and user state, separated by NUL bytes."""
    def doc(summary, content, user="{}"):
        return summary.encode() + b"\0" + content.encode() + b"\0" + user.encode()
    full = ('[{"type":"seg","stat":1,"name":"S","desc":"<p>s</p>"},'
            '{"type":"vid","stat":1,"_id":"%s","name":"Lesson One","desc":"<p>d</p>","img":"v.png",'
            '"time":95000,"size":[1000000,250000],"cdn":[5,1023],'
            '"items":[{"name":"Intro","time":0},{"name":"Body","time":40},{"name":"Half","time":60.5}]},'
            '{"type":"aud","stat":1,"cdn":[1],"imgs":["a.png","b/c.png"]},'
            '{"type":"txt","stat":1,"name":"Read","time":3,"text":"<p>a<img src=\'/img/p.png\'></p>"},'
            '{"type":"dls","stat":1,"text":"<a href=\'x\'>file</a>"},'
            '{"type":"exm","stat":1,"_id":"%s","name":"Final","time":9,'
            '"exam":{"time":20,"mark":60,"wait":90,"preq":1,"online":1},'
            '"items":[{"_id":"%s","desc":"q","img":"q.png","opts":["a","b"]}]},'
            '{"type":"txt","stat":1,"time":2147483647}]') % (KID, KID, KID)
    return {
        "valid_full": doc('{"name":"C","img":"cover.png","desc":"<b>x</b>"}', full, '{"exams":["%s"]}' % KID),
        "valid_gates": doc("{}", '[{"type":"exm","stat":1,"exam":{"preq":1}},{"type":"seg","stat":1,"name":"A"},'
                                 '{"type":"txt","stat":1},{"type":"exm","stat":1,"exam":{"preq":1}},'
                                 '{"type":"vid","stat":1,"cdn":[1]}]'),
        "valid_hidden": doc("{}", '[{"type":"txt","stat":1},{"type":"seg","stat":0,"name":"H"},'
                                  '{"type":"txt","stat":-1},{"type":"dls","stat":2},{"type":"txt","stat":1.0},'
                                  '{"type":"vid","stat":1,"cdn":[]},{"type":"Vid","stat":1,"cdn":[1]}]'),
        "valid_odd_values": doc('{"name":"N"}', '[5,"seg",null,[{"type":"txt","stat":1}],'
                                '{"type":"aud","stat":1,"cdn":[1,1e400],"size":[-2147483649,5],'
                                '"items":{"name":"c","time":1},"imgs":"a.png"},'
                                '{"type":"exm","stat":1,"exam":{"time":-2147483648}}]', '{"exams":"x"}'),
        "invalid_malformed": doc('{"name":"Course"', '[{"type":"txt","stat":1}', '["x"]'),
        "invalid_wrong_types": doc('[{"name":"Course"}]', '{"0":{"type":"txt","stat":1}}', "[]"),
        "invalid_deep": doc("{}", "[" * 2000, "{}"),
        "invalid_not_utf8": b"\0[\"\xff\xfe\"]\0",
    }


def answer_seeds():
    seeds = {
        "valid_new_document": '{"crs":{"info":{"name":"N"},"data":[{"type":"vid","stat":1,"cdn":[1]}]},'
                              '"sync":"1700000000123","state":"0a0B0c0D"}',
        "valid_current": '{"state":"ffffffff"}',
        "valid_crs_empty": '{"crs":{}}',
        "valid_wrong_parts": '{"crs":{"info":[1],"data":{"a":1}},"sync":"5"}',
        "valid_sync_min": '{"sync":"-9223372036854775808"}',
        "valid_sync_number": '{"sync":1e3,"state":"0a0b0c0d"}',
        "invalid_empty_object": "{}",
        "invalid_crs_array": '{"crs":[{"info":{}}],"sync":"9223372036854775808","state":"0a0b0c0d0e"}',
        "invalid_not_json": "not json",
        "invalid_array": '[{"crs":{}}]',
        "invalid_cut": '{"crs":{}',
        "invalid_odd_values": '{"sync":1.5,"state":" 0a0b0c0d","crs":null}',
    }
    return {k: v.encode() for k, v in seeds.items()}


def image_name_seeds():
    """First byte even: the rest is UTF-8; odd: the rest is UTF-16 (little-endian here)."""
    utf8 = {
        "valid_file": "a.png", "valid_folder": "a/b/c/d.jpg", "valid_dots": "a..b/...png",
        "valid_hidden": ".cover.png", "valid_query": "a?b#c%d e.png", "valid_escape": "%41%2F.png",
        "valid_arabic": "\u062a\u0635\u0648\u06cc\u0631.png",
        "invalid_empty": "", "invalid_absolute": "/etc/x", "invalid_host": "//x", "invalid_parent": "a/../../x",
        "invalid_dot": "./a", "invalid_drive": "C:x", "invalid_unc": "\\\\host\\x", "invalid_newline": "a\nb.png",
        "invalid_folder_only": "a/", "invalid_empty_part": "a//b",
    }
    seeds = {k: b"\0" + v.encode() for k, v in utf8.items()}
    seeds["valid_utf16"] = b"\1" + "sub/\u00e9.png".encode("utf-16-le")
    seeds["invalid_utf16_nul"] = b"\1" + "a\0b".encode("utf-16-le")
    seeds["invalid_utf16_c1"] = b"\1" + "a\u0085b".encode("utf-16-le")
    return seeds


def course_file_seeds():
    valid = ("orvacourse: 1\n"
             "lid: 4f0c5e2a9b1d3c7e8f601a2b\n"
             "cid: 5f2b0c9e8d7a6b5c4d3e2f10\n"
             "tag: 9a3c51e07b2d48f6\n"
             "cpath: 0123456789abcdef0123456789abcdef01234567\n"
             "cdomain: .cdn.orva.test\n"
             'info: {"name":"Course"}\n')

    def replace(key, line):
        return "".join(line if l.startswith(key) else l + "\n" for l in valid.splitlines())

    seeds = {
        "valid_full": valid,
        "valid_crlf_comments": "# a course\r\n\r\n" + valid.replace("\n", "\r\n"),
        "valid_minimal": "\ufefforvacourse: 1\nlid: 4F0C5E2A9B1D3C7E8F601A2B\ncid: 5f2b0c9e8d7a6b5c4d3e2f10\n"
                         "tag: ab\ncpath: 0123456789ABCDEF0123456789abcdef01234567\nnote:\n",
        "valid_domain_caps": replace("cdomain:", "cdomain: .DL.Example.ORG\n"),
        "valid_info_name": replace("info:", 'info: {"name":" ..a/b\\\\c:d*e?f\\"g<h>i|j\\u0085 .. ","n":[1.5,-0,true]}\n'),
        # Found by fuzzing: summary keys and texts starting with U+FEFF (see fuzz_coursefile.cpp).
        "valid_info_bom_key": replace("info:", 'info: {"~":1,"\ufeff\ufeffn":[0.5,-0,true],"o":{"\ufeffk":"\ufeff\ufeffv"},"~\ufeff":1,"\ufeff=":[1]}\n'),
        "valid_info_bom_collision": replace("info:", 'info: {"~":1,"\ufeff\ufeff~":[1]}\n'),
        "invalid_empty": "",
        "invalid_json": '{"lid": "4f0c"}',
        "invalid_version": replace("orvacourse:", "orvacourse: 2\n"),
        "invalid_twice": valid + "tag: 00\n",
        "invalid_lid": replace("lid:", "lid: 4f0c5e2a9b1d 3c7e8f601a2b\n"),
        "invalid_tag_odd": replace("tag:", "tag: 9a3\n"),
        "invalid_cpath": replace("cpath:", "cpath: 0123456789abcdef0123456789abcdef0123456\n"),
        "invalid_domain_port": replace("cdomain:", "cdomain: .cdn.x:80\n"),
        "invalid_kelvin": replace("cdomain:", "cdomain: .\u212a.x\n"),
        "invalid_info_array": replace("info:", "info: [1]\n"),
        "invalid_info_two_lines": replace("info:", 'info: {"name":\n"x"}\n'),
        "invalid_no_colon": valid + "just words\n",
    }
    out = {k: v.encode() for k, v in seeds.items()}
    out["invalid_nul"] = valid.encode().replace(b"tag: 9a", b"tag: 9a\0")
    out["invalid_latin1"] = replace("info:", "").encode() + b'info: {"name":"caf\xe9"}\n'
    out["invalid_cut_utf8"] = valid.encode() + b"# \xd8"
    return out


def webvtt_seeds():
    """Caption files as publishers' tools write them, and files that are not WebVTT."""
    out = {}
    out["valid_minimal"] = b"WEBVTT\n\n00:01.000 --> 00:04.000\nHello\n"
    out["valid_bom_crlf_header"] = (b"\xef\xbb\xbfWEBVTT - a tool\r\nKind: captions\r\n\r\n"
                                    b"1\r\n00:00:01.500 --> 00:00:03.250 align:start line:10%\r\nFirst\r\nsecond\r\n")
    out["valid_blocks"] = (b"WEBVTT\n\nSTYLE\n::cue { color: red }\n\nREGION\nid:r\n\nNOTE x\n\n"
                           b"id\n00:05.000 --> 00:06.000 line:-2 align:end region:r\n<v.a Bob>Hi &amp; <b>bye</b>\n")
    out["valid_tags"] = ("WEBVTT\n\n00:01.000 --> 00:09.000\n<c.y><i>a</i></c> <lang fa>\u0633\u0644\u0627\u0645</lang> "
                         "<ruby>\u6f22<rt>kan</rt></ruby> <00:00:02.000>t &#x1F600; &lrm;&nbsp;&rlm;\n\n"
                         "00:00.500 --> 00:02.000\nearlier\n\n00:03.000 --> 00:03.000\n\n").encode()
    out["valid_broken_cues"] = (b"WEBVTT\n\n00:01,000 --> 00:02,000\nSRT\n\n00:05.000 --> 00:04.000\nback\n\n"
                                b"stray text\n\n00:61.000 --> 00:62.000\nx\n\n00:07.000 --> 00:08.000\nok\n")
    out["valid_cr_only"] = b"WEBVTT\r\r00:01.000-->00:02.000\rA\r00:02.000 --> 00:03.000\rB"
    out["invalid_srt"] = b"1\n00:00:01,000 --> 00:00:02,000\nHello\n"
    out["invalid_signature"] = b"WEBVTTX\n\n00:01.000 --> 00:02.000\nA\n"
    out["invalid_empty"] = b""
    return out


def main():
    out = sys.argv[1]
    for target, seeds in (("kivo", kivo_seeds()), ("coursedocument", document_seeds()),
                          ("refreshanswer", answer_seeds()), ("imagename", image_name_seeds()),
                          ("coursefile", course_file_seeds()), ("webvtt", webvtt_seeds())):
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
