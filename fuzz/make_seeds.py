#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/.

Seeds are our own files (data/, and the assembled game folder given as the argument) cut down
to a size the fuzzer mutates quickly, plus small hand-made inputs for the cases the files do
not show (every bitmap depth, damaged records). Run again after the formats change:

    python3 fuzz/make_seeds.py build/game
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CORPUS = os.path.join(HERE, "corpus")


def put(target, name, data):
    d = os.path.join(CORPUS, target)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("cp1257")
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def lines_of(data, n):
    return b"".join(data.splitlines(keepends=True)[:n])


# ---- bitmaps -------------------------------------------------------------------------------

def dib(width, height, bpp, palette=None, compression=0, masks=None, header=40, top_down=False, pixels=None):
    stride = (width * bpp + 31) // 32 * 4
    if pixels is None:
        pixels = bytes((x * 37 + y * 11) & 0xFF for y in range(height) for x in range(stride))
    if header == 12:
        head = struct.pack("<IHHHH", 12, width, height, 1, bpp)
        pal = b"".join(struct.pack("<BBB", c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF) for c in (palette or []))
    else:
        h = -height if top_down else height
        head = struct.pack("<IiiHHIIiiII", header, width, h, 1, bpp, compression, len(pixels), 2835, 2835,
                           len(palette or []), 0)
        if header > 40:
            m = list(masks or [0, 0, 0]) + [0]
            head += struct.pack("<IIII", *m)[: header - 40]
            head += b"\0" * (header - len(head))
        elif masks:
            head += struct.pack("<III", *masks)
        pal = b"".join(struct.pack("<I", c) for c in (palette or []))
    return head + pal + pixels


def file_of(d, pixel_offset):
    return b"BM" + struct.pack("<IHHI", 14 + len(d), 0, 0, 14 + pixel_offset) + d


def bitmaps():
    grey = [i * 0x010101 for i in (0, 85, 170, 255)]
    cases = {
        "1bit": (dib(9, 3, 1, palette=[0x000000, 0xFFFFFF]), 40 + 8),
        "4bit": (dib(5, 4, 4, palette=grey * 4), 40 + 64),
        "8bit": (dib(6, 2, 8, palette=[i * 0x010101 for i in range(256)]), 40 + 1024),
        "8bit_few_colours": (dib(3, 3, 8, palette=grey), 40 + 16),
        "16bit": (dib(4, 3, 16), 40),
        "16bit_565": (dib(4, 3, 16, compression=3, masks=[0xF800, 0x07E0, 0x001F]), 52),
        "24bit": (dib(5, 3, 24), 40),
        "24bit_top_down": (dib(5, 3, 24, top_down=True), 40),
        "32bit": (dib(3, 2, 32), 40),
        "32bit_fields_v4": (dib(3, 2, 32, compression=3, masks=[0xFF0000, 0xFF00, 0xFF], header=108), 108),
        "core_8bit": (dib(4, 2, 8, palette=grey, header=12), 12 + 12),
    }
    for name, (d, pixel_offset) in cases.items():
        put("bitmap", name + ".bmp", file_of(d, pixel_offset))
        put("bitmap", name + ".dib", d)


# ---- AVI -------------------------------------------------------------------------------------

def chunk(fourcc, data):
    pad = b"\0" if len(data) % 2 else b""
    return fourcc + struct.pack("<I", len(data)) + data + pad


def riff_list(kind, fourcc, data):
    return kind + struct.pack("<I", len(data) + 4) + fourcc + data


def avi(width, height, frames, bpp=8, rle=False):
    palette = [0x000000, 0xFF0000, 0x00FF00, 0x0000FF]
    pal = b"".join(struct.pack("<I", c) for c in palette) if bpp == 8 else b""
    datas = []
    for f in range(frames):
        rows = []
        for y in range(height):
            row = bytes(((x + y + f) % 4) for x in range(width))
            if bpp == 24:
                row = b"".join(struct.pack("<I", palette[i])[:3] for i in row)
            stride = (len(row) + 3) // 4 * 4
            rows.append(row + b"\0" * (stride - len(row)))
        if rle:
            out = b""
            for y in range(height):
                row = bytes(((x + y + f) % 4) for x in range(width))
                for v in row:
                    out += bytes([1, v])
                out += b"\0\0"
            out += b"\0\1"
            datas.append(out)
        else:
            datas.append(b"".join(reversed(rows)))
    avih = struct.pack("<IIIIIIIIII4I", 100000, 0, 0, 0x10, frames, 0, 1, 0, width, height, 0, 0, 0, 0)
    strh = b"vids" + (b"mrle" if rle else b"DIB ") + struct.pack("<IHHIIIIIIIIhhhh", 0, 0, 0, 0, 1, 10, 0, frames, 0,
                                                                 0xFFFFFFFF, 0, 0, 0, width, height)
    strf = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 1 if rle else 0, 0, 0, 0, len(palette) if bpp == 8 else 0,
                       0) + pal
    strl = riff_list(b"LIST", b"strl", chunk(b"strh", strh) + chunk(b"strf", strf))
    hdrl = riff_list(b"LIST", b"hdrl", chunk(b"avih", avih) + strl)
    tag = b"00dc" if rle else b"00db"
    movi_body = b"".join(chunk(tag, d) for d in datas)
    movi = riff_list(b"LIST", b"movi", movi_body)
    idx = b""
    offset = 4
    for d in datas:
        idx += tag + struct.pack("<III", 0x10, offset, len(d))
        offset += 8 + len(d) + (len(d) % 2)
    body = hdrl + movi + chunk(b"idx1", idx)
    return riff_list(b"RIFF", b"AVI ", body)


# ---- texts -----------------------------------------------------------------------------------

def texts(game):
    # Question banks: the first lines of our own banks, and lines cut or damaged.
    kls = os.path.join(game, "kls")
    for k in range(1, 8):
        data = read(os.path.join(kls, "k%d.kls" % k))
        put("question_bank", "k%d_head.kls" % k, lines_of(data, 12))
    k1 = read(os.path.join(kls, "k1.kls"))
    first = k1.splitlines()[0]
    put("question_bank", "one_line_lf.kls", first + b"\n")
    put("question_bank", "one_line_cut.kls", first[:14])
    put("question_bank", "cr_only.kls", b"\r".join(k1.splitlines()[:8]))
    put("question_bank", "empty.kls", b"")

    # Used-question marks: the first byte is how many right answers the game gives.
    heading = b"[!] Nekeisti sio failo!\r\n"
    put("used_marks", "fresh", b"\x02" + heading + b"a\r\n" * 12)
    put("used_marks", "half_used", b"\x01" + heading + b"b\r\na\r\n" * 6)
    put("used_marks", "all_used", b"\x03" + heading + b"b\r\n" * 41)
    put("used_marks", "one_left", b"\x02" + heading + b"b\r\n" * 7 + b"a\r\n" + b"b\r\n" * 33)
    put("used_marks", "longer_than_bank", b"\x01" + heading + b"b\r\n" * 41 + b"a\r\n" * 30)
    put("used_marks", "empty_marks", b"\x00" + heading + b"\r\n" * 12)
    put("used_marks", "short", b"\x04" + heading + b"b\r\n")
    put("used_marks", "empty", b"\x01")

    # Saved games.
    for name, rec in {"example": "01231110156", "cycle12": "12773111007", "zero_points": "0101300112",
                      "one_answer": "0121010010", "index_zero_bank": "0133200141", "long_number": "0133310112345678901"}.items():
        put("save_record", name, rec + "\r\n")
    put("save_record", "short", "01333")
    put("save_record", "typed_name", "Mano zaidimas: ../..\\x?")

    # Best results.
    pl = read(os.path.join(ROOT, "data", "folder", "user", "pl.us"))
    put("best_results", "installed.us", pl)
    put("best_results", "crlf.us", b"\r\n".join(pl.splitlines()) + b"\r\n")
    put("best_results", "edges.us", "0133Jonas\r\n0277\r\n9877Ąžuolas\r\n0101\r\n")
    put("best_results", "bad_line.us", "0133Ona\r\n013\r\n")

    # game.cfg.
    cfg = read(os.path.join(ROOT, "data", "folder", "game.cfg"))
    put("game_config", "installed.cfg", cfg)
    put("game_config", "all_keys.cfg", "rodyti_lnt=0\r\nskin=Miskas\r\nalphablend=1\r\nlt=0\r\n")
    put("game_config", "odd.cfg", "Alphablend=1\r\nalphablend:1\r\nskin=\r\nskin=../x\r\n# komentaras\r\nlt\r\n")

    # key.cfg.
    header = '# Faila "key.cfg" sugeneravo ProtoVartija\r\n# Prasome zemiau esanciose eilutese nieko nekeisti.\r\n' \
             "# Ivykdzius pakeitimus, zaidimas gali neveikti\r\n"
    put("key_config", "default.cfg", header + "49\r\n50\r\n51\r\n84\r\n78\r\n")
    put("key_config", "odd_codes.cfg", header + "0\r\n108\r\n-5\r\n2147483647\r\n222\r\n")
    put("key_config", "short.cfg", header + "49\r\nx\r\n")

    # spalvos.txt.
    for skin in sorted(os.listdir(os.path.join(ROOT, "data", "skins", "files"))):
        p = os.path.join(ROOT, "data", "skins", "files", skin, "spalvos.txt")
        if os.path.exists(p):
            put("skin_colours", skin + ".txt", read(p))
    put("skin_colours", "hex_and_odd.txt", "[Lenteles]\r\nRed=0x12\r\nGreen=300\r\nBlue=-1\r\n[Mygtukai]\r\nred2 = \"7\"\r\n"
                                           "Green2=0xFFFFFFFF\r\nBlue2=abc\r\n")

    # Result tokens and the lines they carry.
    put("token", "entry", "0133Jonas")
    put("token", "name_with_signs", "0277 a.b{c}$d ")
    put("token", "a_token", "QmKKInobt")

    # Question sources: the first records of our own sources, and broken records.
    for k in (1, 4, 7):
        src = read(os.path.join(ROOT, "data", "questions", "k%d.txt" % k))
        put("question_source", "k%d_head.txt" % k, bytes([k - 1]) + lines_of(src, 40))
    put("question_source", "faults.txt", b"\x00" + "Klausimas: Kas?\n1: Taip\n2: Taip\nTeisingas: 4\n\n"
                                                 "Klausimas: Kas?\nKlausimas: Du\n\nbe dvitaškio\n".encode())

    # Spreadsheets.
    put("csv_import", "export.csv", "\ufefflygis,klausimas,atsakymas1,atsakymas2,atsakymas3,teisingas\r\n"
                                    "\"1\",\"Kiek kojų turi voras?\",\"Šešias\",\"Aštuonias\",\"Dešimt\",\"3\"\r\n"
                                    "\"2\",\"Kuri upė ilgiausia?\",\"Nemunas\",\"Neris\",\"'=Venta\",\"1\"\r\n".encode("utf-8"))
    put("csv_import", "semicolons.csv", "lygis;klausimas;atsakymas1;atsakymas2;atsakymas3;teisingas\n"
                                        "3;\"Kas; kur\";a;b;\"c \"\"d\"\"\";2\n".encode("utf-8"))
    put("csv_import", "open_quote.csv", b"lygis,klausimas\r\n1,\"neuzdaryta\r\n")


# ---- rewrites and the results server ---------------------------------------------------------

# Result tokens our own game writes (InternetToken of BuildEntryLine, percent-encoded), with the
# entry's packed score: 0166 "Jonas", 0344 a Lithuanian name, 9877 "a b", 0155 an empty name,
# 0211 the least of the second cycle, and 0133 and 0122, scores too low to be compared.
TOKENS = [("0166", "%2FQbbInm%60r%7C152"), ("0344", "%2FKxx%BF%FD%F4nk%60r%7C67%2F"),
          ("9877", "RfWW%60za%7C86"), ("0155", "%2FQTT%7C%2C5"), ("0211", "%2FmQQNm%60%7C018"),
          ("0133", "%2FQKKNm%60%7C021"), ("0122", "%2FQmmL%60%FD%60r%7C277")]


def rewrites(game):
    # line_rewrite: line byte, count byte, the new line, NUL, the old file.
    marks = b"[!] Nekeisti sio failo!\r\n" + b"a\r\nb\r\n" * 3
    put("line_rewrite", "marks_tail", b"\x03\x07b\0" + marks + b"kept\nlast")
    put("line_rewrite", "marks_short", b"\x09\x12a\0" + marks)
    put("line_rewrite", "mixed_breaks", b"\x01\x02X\0a\rb\n\nc\r\n\rd")
    pl = os.path.join(game, "user", "pl.us")
    if os.path.exists(pl):
        put("line_rewrite", "pl_us", b"\x04\x0f0166Jonas\0" + read(pl) + b"past the table\r\n")


def server_inputs():
    # server_query: the query in the first half, a result's bytes in the second.
    def query(name, q, result=b"0166Jonas"):
        q = q.encode("latin-1")
        put("server_query", name, q + b"\0" * max(0, len(result) - len(q)) + result)
    for score, token in TOKENS:
        query("store_" + score, "pl=%s&n=3" % token, score.encode() + b"Vardas")
    query("page", "p=2")
    query("search", "vardas=Jonas+J%C5%AB")
    query("raw_token", "pl=RfWW`za|86&n=3")
    query("repeated", "p=1&p=2")
    query("mixed", "pl=RfWW%60za%7C86&n=3&p=2")
    # client_address: the trusted range, the peer and X-Forwarded-For, NUL between.
    for name, parts in (("v4", ("127.0.0.0/8", "127.0.0.1", "198.51.100.7, 203.0.113.9")),
                        ("v6", ("2001:db8::/32", "2001:db8::5", "2001:db8:1::7")),
                        ("mapped", ("10.0.0.1", "::ffff:10.0.0.1", " 198.51.100.7 ")),
                        ("untrusted", ("127.0.0.1/32", "203.0.113.9", "127.0.0.1")),
                        ("bad", ("1.2.3.4/33", "x", "1.2.3.4,,"))):
        put("client_address", name, "\0".join(parts).encode("ascii"))

    # http_request: a byte for the peer (0 is the trusted proxy), then the request.
    def request(name, peer, text):
        put("http_request", name, bytes([peer]) + text.encode("latin-1"))
    host = "Host: protovartija.lt\r\n"
    for score, token in TOKENS:
        request("store_" + score, 1, "GET /top.php?pl=%s&n=3 HTTP/1.1\r\n%s\r\n" % (token, host))
    request("proxied", 0, "GET /top.php?pl=%s&n=3 HTTP/1.1\r\n%sX-Forwarded-For: 198.51.100.7\r\n"
            "X-Forwarded-For: 203.0.113.9\r\n\r\n" % (TOKENS[0][1], host))
    request("head", 2, "HEAD /top.php?p=1 HTTP/1.1\r\n%s\r\n" % host)
    request("search", 3, "GET /top.php?vardas=Jonas HTTP/1.1\r\n%s\r\n" % host)
    request("health", 1, "GET /health HTTP/1.0\r\n\r\n")
    request("post_body", 1, "POST /top.php HTTP/1.1\r\n%sContent-Length: 4\r\n\r\nabcd" % host)
    request("chunked", 1, "GET / HTTP/1.1\r\n%sTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\n\r\n" % host)
    request("pipelined", 1, "GET /top.php HTTP/1.1\r\n%s\r\nGET /health HTTP/1.1\r\n\r\n" % host)
    request("long_line", 1, "GET /top.php?p=" + "1" * 9000 + " HTTP/1.1\r\n\r\n")
    request("many_headers", 1, "GET / HTTP/1.1\r\n" + "A: b\r\n" * 70 + "\r\n")
    request("not_http", 1, "\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03")


def main():
    game = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "game")
    bitmaps()
    put("avi", "raw8.avi", avi(5, 3, 2))
    put("avi", "raw24.avi", avi(4, 2, 2, bpp=24))
    put("avi", "rle8.avi", avi(6, 2, 3, rle=True))
    fixture = os.path.join(os.path.dirname(game), "tools", "skinart", "fixture")
    put("resource_library", "fixture.dll", read(os.path.join(fixture, "fixture.dll")))
    for name in ("B1.bmp", "LOGO.bmp"):
        put("bitmap", "skin_" + name, read(os.path.join(fixture, name)))
    put("bitmap", "skin_13.bmp", read(os.path.join(game, "skins", "Miskas", "13.bmp")))
    texts(game)
    rewrites(game)
    server_inputs()


if __name__ == "__main__":
    main()
