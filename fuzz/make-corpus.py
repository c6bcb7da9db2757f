#!/usr/bin/env python3
"""Writes the seed corpora of fuzz/corpus/ from samples/ and small files made
here. The settings files (settings_codec, settings_load) are what the codec
writes for an empty and a filled buffer, and the panel pictures are tiny
images of each format Qt reads; both are committed as made and not remade
here."""
import os
import struct
import wave
import io
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
corpus = os.path.join(root, "fuzz", "corpus")
samples = os.path.join(root, "samples")


def put(target, name, data):
    d = os.path.join(corpus, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def sample(*parts):
    with open(os.path.join(samples, *parts), "rb") as f:
        return f.read()


def split_join(pieces):
    out = b""
    for p in pieces[:-1]:
        out += struct.pack("<H", len(p)) + p
    return out + pieces[-1]


def hy3(rows):
    """rows: (name bytes, ticket, values...)"""
    out = struct.pack("<h", len(rows))
    for name, ticket, values in rows:
        vals = list(values) + [0] * (150 - len(values))
        out += struct.pack("<H", len(name)) + name + struct.pack("<h", ticket)
        out += struct.pack("<150h", *vals)
    return out


small = hy3([("駅前".encode("cp932"), 1, [100, 200]),
             ("終点".encode("cp932"), 2, [0, 100])])
alternate = hy3([(b"\xed\x4c\xfa\x68", 1, [1]), (b"ab\\c", 2, [-5, 999, 1000])])
for target in ("fare_file", "hy3_csv"):
    put(target, "0.hy3", sample("0.hy3"))
    put(target, "12.hy3", sample("12.hy3"))
    put(target, "small.hy3", small)
    put(target, "alternate.hy3", alternate)
    put(target, "trailing.hy3", small + b"\x00\x01")
    put(target, "cut.hy3", small[:40])
put("fare_load", "section1", b"\x01\x00" + small)
put("fare_load", "section2", b"\x02\x05" + sample("0.hy3"))
put("fare_load", "count1", b"\x01\x00" + hy3([(b"x", 1, [1])]))

put("fare_csv", "0.csv", sample("csv", "0.csv"))
put("fare_csv", "12.csv", sample("csv", "12.csv"))
put("fare_csv", "short.csv", "stop name,ticket number,c1,c2\n駅前,1,100,\n\"終点,\\\\\",2,,5,,\n"
    .encode("utf-8"))
put("fare_csv", "escape.csv", b"stop name,ticket number,c1\n\\FA68x,1,1\r\n\"a\"\"b\",2,-3\r\n")

put("tape_list", "0tp.csv", sample("0tp.csv"))
put("tape_list", "12tp.csv", sample("12tp.csv"))
put("tape_list", "loose.csv", "\ufeff\"一,二\",1.0,2\n  三  ,0\n\n,,\n\"四\"\"五\n六\",1,3,4\n"
    .encode("utf-8"))
put("tape_list", "cp932.csv", "次は、駅前です,1,2\r\nテスト,a,1\r\n".encode("cp932"))

for name in ("numbered.4SP", "midoridai-barcode.4SP"):
    put("ticket_plugin", name, sample("plugins", name))
put("ticket_plugin", "cp932.4SP",
    "[417 Ticket Plugin]\nEncoding=CP932\nVersion=1\n[Info]\nWidth=64\nHeight=32\n"
    "[Companies]\n会社\n[Draw]\nText=1,1,12,center,mincho,60,{company}{date}{year}\n"
    "BarCode=0,20,64,10,{route}{ticket}\nRect=0,0,64,32,1,1\n".encode("cp932"))

put("cp932_text", "ascii", b"\x01\x05Hello, world")
put("cp932_text", "kanji", b"\x03\x04" + "次は市役所前ｱｲｳ".encode("cp932"))
put("cp932_text", "cut", b"\x02\x03a\x81\x40b\x81")
put("cp932_text", "alternate", b"\x01\x02\xed\x4c\xfa\x68\x87\x90")

put("set_chimei", "short", b"\x00\x01\x00\x0a" + "駅前".encode("cp932"))
put("set_chimei", "long", b"\x02\x02\x01\x14" + "みどり台ニュータウン中央ｾﾝﾀｰ前".encode("cp932"))
put("set_chimei", "vertical", b"\x04\x00\x03\x01" + "丨｜↓↑".encode("utf-8"))

put("route_set", "small", b"\x01\x0f" + split_join([small, "次は、終点です,1,1\n".encode("cp932"),
                                                   sample("plugins", "numbered.4SP")]))
put("route_set", "sample0", b"\x02\xf0" + split_join([sample("0.hy3"), sample("0tp.csv"),
                                                     sample("plugins", "midoridai-barcode.4SP")]))


def wav(rate=8000, channels=1, width=1, frames=32):
    b = io.BytesIO()
    w = wave.open(b, "wb")
    w.setnchannels(channels)
    w.setsampwidth(width)
    w.setframerate(rate)
    w.writeframes(bytes(frames * channels * width))
    w.close()
    return b.getvalue()


def midi():
    track = bytes([0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00])
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) +
            b"MTrk" + struct.pack(">I", len(track)) + track)


# An MPEG-1 layer III frame header (128 kbit/s, 44.1 kHz) and a zeroed frame.
mp3 = b"\xff\xfb\x90\x00" + bytes(413)
put("sound_open", "mono8.wav", b"\x00" + wav())
put("sound_open", "stereo16.wav", b"\x00" + wav(22050, 2, 2, 64))
put("sound_open", "frames.mp3", b"\x01" + mp3 * 3)
put("sound_open", "tune.mid", b"\x02" + midi())

put("media_command", "plain", split_join([b"chime", b"open \"x.wav\" type waveaudio alias a wait"]))
put("media_command", "space", split_join(["駅 前 \"1\"".encode("utf-8"), b"play a from 0 wait"]))
put("media_command", "close", split_join([b"a''b", b"close all"]))


# GTFS-JP feeds: the sample's files as pieces of a folder, its zip, a small
# feed's translations and readings, and command lines.
def gtfs(name):
    return sample("gtfs", "midoridai", name)


feed_files = ["stops.txt", "routes.txt", "trips.txt", "stop_times.txt", "fare_rules.txt",
              "translations.txt", "fare_attributes.txt"]
put("gtfs_feed", "sample", split_join([gtfs(n) for n in feed_files]))
put("gtfs_feed", "no-fares", split_join([gtfs(n) for n in feed_files[:4]] + [b"", b"", b""]))
put("gtfs_feed", "small", split_join([
    b"stop_id,stop_name,zone_id,parent_station\nA,\xef\xbb\xbf\xe9\xa7\x85,Z1,\nB,B,,P\nP,P,Z2,\n",
    b"route_id,route_short_name\n\"R\n1\",x\n",
    b"route_id,trip_id,direction_id\n\"R\n1\",T,0\n\"R\n1\",U,\n",
    b"trip_id,stop_id,stop_sequence,pickup_type,drop_off_type\nT,A,1,1,0\nT,B,2,0,1\nU,B,1,,\nU,A,2,,\n",
    b"fare_idd,origin_id\nF,Z1\n",
    b"trans_id,lang,translation\nP,ja-Hrkt,\"p\nq\"\n",
    b"fare_id,price\nF,1000\n"]))

import zipfile


def zipped(prefix):
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w", zipfile.ZIP_DEFLATED) as z:
        for n in feed_files:
            # A fixed date, so that the seed is the same byte for byte each time.
            info = zipfile.ZipInfo(prefix + n, date_time=(2024, 1, 1, 0, 0, 0))
            z.writestr(info, gtfs(n), compress_type=zipfile.ZIP_DEFLATED)
    return b.getvalue()


put("gtfs_zip", "sample.zip", zipped(""))
put("gtfs_zip", "folder.zip", zipped("feed/"))

put("gtfs_readings", "plain", split_join([
    "table_name,field_name,language,translation,record_id,field_value\n"
    "stops,stop_name,ja-Hrkt,えきまえ,A,\n".encode("utf-8"),
    "駅前,えき\n# mine\n本町,ほん\n".encode("utf-8")]))
put("gtfs_readings", "break-and-cut", split_join([
    "trans_id,lang,translation\n本町,ja-Hrkt,\"まえ\nほげ\"\n駅前,ja-Hrkt,えきまえ\n".encode("utf-8"),
    "\ufeff駅前,えき\r\n本町,ほん".encode("utf-8") + b"\xe3\x81"]))
put("gtfs_readings", "damaged", split_join([b"table_name,translation\n\"x", b""]))

for name, words in [("one", ["fromgtfs", "@feed", "out", "--route", "R1", "--direction", "1"]),
                    ("free", ["fromgtfs", "@feed", "out", "--route", "R2"]),
                    ("stops", ["fromgtfs", "@feed", "out", "--route", "R1", "--stops", "2-D"]),
                    ("all", ["fromgtfs", "@feed", "out", "--all", "--patterns"]),
                    ("list", ["gtfs", "@feed"]),
                    ("wrong", ["fromgtfs", "@feed", "out", "--route", "R9", "--as", "123456"])]:
    put("gtfs_cli", name, "\n".join(words).encode("utf-8"))
