#!/usr/bin/python3
"""Writes the hand-made hostile seeds of the fuzz targets to FOLDER/<target>/hostile-*.

Each seed is an input a damaged or hostile file (or peer) could give: names that
climb out of their folder, counts and sizes at their limits, missing ends,
numbers beyond their types, text that is not UTF-8. Written with Python's own
zip module, independently of the program's writers.
Usage: /usr/bin/python3 fuzz/seeds/make_hostile_seeds.py tests/fixtures/fuzz
"""
import io
import os
import struct
import sys
import zipfile
import warnings
import zlib

# Twin member names are the point of some seeds.
warnings.filterwarnings("ignore", "Duplicate name")


def zip_of(members, comment=None, crc_comment=True):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in members:
            z.writestr(zipfile.ZipInfo(name, (2024, 3, 7, 14, 5, 8)), data, compress_type=zipfile.ZIP_DEFLATED)
        if comment is not None:
            z.comment = comment
        elif crc_comment:
            z.comment = str(sum(zlib.crc32(d) for _, d in members) & 0xFFFFFFFF).encode()
    return buffer.getvalue()


def bundle(members):
    return b"\n".join(b"@@ " + n.encode() + b"\n" + d for n, d in members)


def main(out):
    seeds = {}

    def seed(target, name, data):
        seeds.setdefault(target, []).append(("hostile-" + name, data))

    views = b"FILE_VERSION 3\r\nNUM_VIEWS 1\r\nEND_MAIN_VIEWS\r\nEND_FILE\r\n"
    acq = b"BEGIN_ACQUISITION_SETTINGS\r\nNUM_CHANNELS 2147483647\r\n"
    # Containers: names that climb out, absolute names, twins, a bad comment.
    for target, ext in (("settings_file", "kymset"), ("document", "kymdata"), ("blocks", "kymdata")):
        seed(target, "climbing." + ext, zip_of([("Views.txt", views), ("acq_setting.txt", acq),
                                                 ("Media/../../escape.txt", b"x"), ("../up.txt", b"y")]))
        seed(target, "absolute." + ext, zip_of([("/tmp/vgf-absolute.txt", b"x"), ("Views.txt", views)]))
        seed(target, "twins." + ext, zip_of([("Views.txt", views), ("Views.txt", views), ("acq_setting.txt", b"")]))
        seed(target, "bad-comment." + ext, zip_of([("Views.txt", views), ("acq_setting.txt", acq)],
                                                   comment=b"\xff\xfe12"))
        seed(target, "truncated." + ext, zip_of([("Views.txt", views * 20), ("acq_setting.txt", acq)])[:-40])
        seed(target, "not-a-zip." + ext, b"PK\x03\x04" + b"\xff" * 60)
    # The members of a data file and of a block archive.
    seed("document_members", "media-escape.txt", bundle([("Views.txt", views), ("acq_setting.txt", acq),
                                                         ("Media/../x", b"m"), ("Media/a/b/c", b"m"),
                                                         ("Macros/..\\x", b"m")]))
    seed("document_members", "beyond-unicode.txt", bundle([("Views.txt", views), ("acq_setting.txt", b""),
                                                          ("event.txt", b"BEGIN_MARKS\r\n\xf4\x90\x80\x80\r\n")]))
    seed("block_members", "gap.txt", bundle([("blk0/blk_setting.txt", b"POINTS 10\r\n"),
                                             ("blk2/blk_setting.txt", b"POINTS 10\r\n")]))
    seed("block_members", "channel-out-of-range.txt", bundle([("blk0/blk_setting.txt", b""),
                                                              ("blk0/CH999.dat", b"\x01" + b"\x00" * 137),
                                                              ("blk0/../../x", b"")]))
    seed("block_members", "marks-extremes.txt", bundle([("blk0/blk_setting.txt", b""),
                                                        ("blk0/marks.txt", b"NUM_MARKS 2147483647\r\n"
                                                         b"-2147483648\t-1\t0\tx\r\n99999999999999999999\r\n")]))
    seed("settings_members", "huge-counts.txt", bundle([("Views.txt", b"NUM_VIEWS 2147483647\r\nEND_FILE\r\n"),
                                                        ("acq_setting.txt", acq),
                                                        ("out_seq.txt", b"NUM_SEQUENCES 4294967296\r\n")]))
    # One settings member: kind byte, then the text.
    for kind in range(17):
        seed("settings_member", "kind-%d.txt" % kind,
             bytes([kind]) + b"BEGIN\r\nCOUNT -1\r\nNUM 2147483648\r\n\xff\xfe\r\nEND")
    # Preferences.
    seed("preferences", "no-ends.ini", b"BEGIN_PREFERENCES\r\nHISTORY_COUNT 2147483647\r\n" + b"x" * 300)
    seed("display_preferences", "not-utf8.kympref", b"BEGIN_DISPLAY_SETTINGS\r\n\xc3\x28 \xff\r\nGRID -1e308\r\n")
    # Channel files: decimation factor edges (little-endian in the first four bytes).
    header = lambda factor: struct.pack("<i", factor) + b"\x00" * 124
    sample = b"\x00\x00\x00\x00\x00\x00\x00\x80\xff\x3f"  # 1.0 as an 80-bit extended number
    seed("channel_file", "factor-zero.dat", header(0) + sample * 4)
    seed("channel_file", "factor-negative.dat", header(-1) + sample * 4)
    seed("channel_file", "factor-1000.dat", header(1000) + sample * 8)
    seed("channel_file", "torn-sample.dat", header(1) + sample * 3 + sample[:7])
    seed("channel_file", "short-header.dat", header(1)[:127])
    seed("channel_file", "nan-inf.dat", header(2) + b"\xff" * 10 + b"\x00" * 8 + b"\xff\x7f" + b"\x01" * 10)
    # Playback.
    head = b"KYMRA_PLAYBACK_FILE\r\nSPEED %d\r\nREPEAT_COUNT 0\r\nNUM_CHANNELS %d\r\nCH_OPTIONS A B\r\nEND_HEADER\r\n"
    seed("playback_text", "no-channels.txt", head % (100, 0) + b"1\t2\r\n")
    seed("playback_text", "too-many-channels.txt", head % (100, 65) + b"1\t2\r\n")
    seed("playback_text", "speed-zero.txt", head % (0, 2) + b"1\t2\r\n")
    seed("playback_text", "no-end.txt", b"SPEED 100\r\nNUM_CHANNELS 2\r\n1 2 3")
    seed("playback_text", "odd-values.txt", head % (2147483647, 2) + b"nan\tinf\r\n1e39\t-0\r\n1,5\t\xff\r\n3")
    seed("playback_file", "twin-members.kymply", zip_of([("playback.txt", head % (100, 1) + b"1\r\n"),
                                                         ("playback.txt", head % (100, 1) + b"2\r\n")]))
    seed("playback_file", "bad-crc.kymply",
         zip_of([("playback.txt", head % (100, 2) + b"1\t2\r\n3\t4\r\n")]).replace(b"3\t4", b"3\t5", 1))
    # Text import: the two parameter bytes, then the text.
    seed("text_import", "ragged.txt", b"\x0f\x00" + b"a\tb\r\n1\t2\t3\t4\t5\r\n\r\n1,5;2\r\n-\r\n1e999\r\n")
    seed("text_import", "comma-decimals.txt", b"\x13\x07" + b"t;u\r\n1,5;2,25\r\n3,75;\r\n;;;\r\n")
    seed("text_import_parameters", "too-many-names.txt",
         b"BEGIN_TEXT_IMPORT_PARAMETERS\r\n2 x 100 2147483647 1 1\r\n\t\r\n" + b"a\t" * 200 + b"\r\n")
    seed("text_import_parameters", "no-end.txt", b"BEGIN_TEXT_IMPORT_PARAMETERS\r\n-1 -1 -1 -1\r\n")
    # Analysis files.
    seed("find_settings", "no-end.kymfind", b"BEGIN_FIND_SETTING\r\nCURSOR1 2147483648 nan inf -1e308 9\r\n")
    seed("stim_resp_template", "no-end.kymsrt",
         b"BEGIN_StimRespMeasurementSettings:\x1d1\x1d0.5\x1d2\x1d\r\n"
         b"RESPONSE_VECTOR_StimResponse:\x1d0\x1d99\x1dnan\x1d-1e308\x1d1e308\x1dR\x1d\r\n"
         b"STIM_VECTOR_StimResponse:\x1d-1\x1d../x\x1d*\r\n")
    seed("analysis_template", "type-out-of-range.kymatf",
         b"\x05BEGIN_OFFLINE_ANALYSIS_SETTINGS\r\nANALYSIS_TYPE 99\r\nNUM_CHANNELS -5\r\n")
    seed("dose_response", "twins.txt", bundle([("drdata,1", b"BEGIN_DOSE_RESPONSE\r\nNUM_POINTS 2147483647\r\n"),
                                               ("drdata,1", b""), ("../drdata,2", b"x")]))
    seed("occlusion", "cut.txt", b"BEGIN_PVLOOP_OCCULUSION_SETTING\r\n  ESPVR: P = 2.5*V - 10: \r\n"
                                 b"BEGIN_PVLOOP_RAW_OCCULUSION_DATA\r\n100:8\r\nx:1\r\n1e400:-1e400\r\n")
    seed("occlusion", "written-by-hand.txt",
         b"BEGIN_PVLOOP_OCCULUSION_SETTING\r\n  ESPVR: P = 2.5000*V - 10.0000: \r\n"
         b"  EDPVR: P = 0.3000*exp(0.0400*V): \r\n  V0_intercept: 4.0: \r\n  ESV_MAX_VALUE: 120.5: \r\n"
         b"  PRSW_SLOPE_OFFSET: 1.25:-3.0: \r\n  ED_ES_DSPL_STR: EDPVR fitted^ESPVR fitted: \r\n"
         b"BEGIN_PVLOOP_RAW_OCCULUSION_DATA\r\n100.0:8.0\r\n101.5:9.25\r\nEND_PVLOOP_RAW_OCCULUSION_DATA\r\n"
         b"END_PVLOOP_OCCULUSION_SETTING\r\n")
    # A recorder's identification block: selector byte, then the reply.
    serial = "2021B55N123F5"
    block = bytearray(32)
    for i, c in enumerate(serial):
        block[4 + 2 * i] = ord(c)
    seed("recorder_identification", "serial.bin", b"\x01" + bytes(block))
    seed("recorder_identification", "short.bin", b"\x01" + bytes(block[:9]))
    seed("recorder_identification", "control-characters.bin", b"\x00" + bytes([0x3A, 0x0A, 0x0D, 0xFF] * 8))
    # Remote-control messages.
    for i, text in enumerate([b"Drug A given", b"cmdstop", b"markonly", b"mark^12345^Stimulus",
                              b"mark^99999999999999999999^x", b"^^^^", b"cmdstart^\xff\xfe^\xc3",
                              b"markch^4294967295^-1^text^more"]):
        seed("remote_command", "message-%d.txt" % i, text)
    # The log's first number.
    for i, text in enumerate([b"0 clean", b"-2147483648", b"99999999999999999999", b"+", b" \t 1\r\n"]):
        seed("log_state", "log-%d.txt" % i, text)
    # The head of "Views.txt".
    seed("views", "count-max.txt", b"CURRENT_VIEW 2147483647\r\nNUM_VIEWS 2147483647\r\n")
    seed("views", "count-negative.txt", b"NUM_VIEWS -1\r\nBEGIN_VIEW\r\n")
    seed("views", "one-view-cut.txt", b"NUM_VIEWS 1\r\nBEGIN_VIEW\r\nVIEW_NAME \xff\r\nNUM_CHANNELS 99999\r\n")
    # The buffer folder of a crashed run.
    seed("crash_pack", "torn.txt", bundle([("blk0/blk_setting.txt", b"POINTS 2147483647\r\n"),
                                           ("blk0/" + "CH000.dat", struct.pack("<i", 1) + b"\x00" * 124 + b"\x01" * 15),
                                           ("blk7/CH001.dat", b"\x00" * 20), ("settings.kymset", b"PK\x05\x06")]))

    for target, files in seeds.items():
        os.makedirs(os.path.join(out, target), exist_ok=True)
        for name, data in files:
            with open(os.path.join(out, target, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
