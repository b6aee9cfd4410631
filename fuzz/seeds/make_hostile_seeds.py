#!/usr/bin/python3
"""Writes the hand-made hostile seeds of the fuzz targets to FOLDER/<target>/hostile-*.

Each seed is an input a damaged or hostile file (or peer) could give: names that
climb out of their folder, counts and sizes at their limits, missing ends,
numbers beyond their types, text that is not UTF-8. Written with Python's own
zip module, independently of the program's writers.
Usage: /usr/bin/python3 fuzz/seeds/make_hostile_seeds.py tests/fixtures/fuzz
"""
import binascii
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
    # The remote server's reads as the recording stands: rate index, newest sample
    # (int32), the block's start in seconds before now (int16), flags (1: recording,
    # 2: full reads); then reads, one a line.
    def recording(rate, newest, before, flags):
        return bytes([rate]) + struct.pack("<ih", newest, before) + bytes([flags])
    seed("remote_server", "experiment.txt", recording(1, 4978, 60, 1) +
         b"cmdstart^12:00:00^0\ncmdstart^11:59:30^500000\nmark^1000^Stim\nmark^19290^late\n"
         b"cmdstop^4294967295\nmarkChannel^300^B\nmarkonly^now\nhello")
    seed("remote_server", "overflow.txt", recording(3, 2147483647, -32768, 1) +
         b"cmdstart^23:59:59^999999\nmarkChannel^4000000^x\ncmdstart\nmark^4294967295\n^^^^")
    seed("remote_server", "no-rate.txt", recording(4, 100, 0, 3) +
         b"cmdstart^12:00:00.250^0\nmark^5^x\nmarkonly^" + b"a" * 300 + b"\xc3")
    seed("remote_server", "negative-newest.txt", recording(7, -5, 32767, 1) +
         b"cmdstart^00:00:00^0\ncmdstop^1\n\xff\xfe\nmarkonly^\x00hidden")
    # Time fields that are no times after an experiment start (none may make a
    # mark), then the present moment: the block started a second before now at
    # 1000 per second, 1156 samples have arrived and 6 are on their way (flags:
    # recording, latency 6), so sample 1162 is taken and 1163 is not.
    seed("remote_server", "times.txt", recording(0, 1156, 1, 1 | 6 << 2) +
         b"cmdstart^12:00:00^0\nmark^-100000^a\nmark^1000000000000000^b\nmark^99999999999999999999^c\n"
         b"mark^nan^d\nmark^inf^e\nmark^1e400^f\ncmdstop^99999999999999999999\n"
         b"cmdstart^12:00:00^99999999999999999999\ncmdstart^12:00:00^-5000000000\ncmdstart^25:61:61^0\n"
         b"cmdstart^12:00:00^413000\ncmdstart^12:00:00^412000\nmark^0^Stim\nmark^1^late")
    # The eye tracker's record lines (byte 0: bit 0 the older layout, the rest
    # the capture lines the file takes before failing).
    rec2 = (b'<REC TIME="0.01667" FPOGX="0.5" FPOGY="0.5" FPOGS="0" FPOGD="0.1" FPOGID="1" FPOGV="1" '
            b'BPOGX="0.51" BPOGY="0.49" BPOGV="1" LPD="22.0" LPS="1.0" LPV="1" RPD="21.5" RPS="1.0" RPV="1" ')
    rec1 = rec2 + b'LPOGX="0.5" LPOGY="0.5" LPOGV="1" RPOGX="0.5" RPOGY="0.5" RPOGV="1" BKID="0" BKDUR="0" BKPMIN="0" '
    seed("gaze_records", "version-2.txt", b"\x00" + (rec2 + b'USER="IMAGE:a^b&#10;c" />\r\n') * 10 +
         b"<RECORD x='1'/>" + rec2 + b"/>\r\n<REC/>" + rec2.replace(b"0.51", b"nan") + b'USER="" />')
    seed("gaze_records", "version-1.txt", b"\x01" + (rec1 + b'USER="COLOR:red" />\n') * 5 + rec2 + b'USER="" />')
    seed("gaze_records", "failing-capture.txt", b"\x06" + (rec2 + b'USER="&lt;&amp;&gt;" />') * 8 +
         b"<REC" + b" A=\"1\"" * 100 + b"<REC TIME=\"1e39\"")
    seed("gaze_records", "cut-value.txt", b"\x00" + rec2[:rec2.index(b'LPD="22.') + 8] + b"\r\n" +
         rec2 + b'USER="" />\r\n' + rec2 + b'USER="\xf4\x9b\x90\x91\xff" />\r\n' + rec2 + b'USER="x" />\r\n')
    # The eye tracker's address file of the working folder.
    seed("eyetracker_address", "odd.txt", b"EYETRACKER_HOST^" + b"h" * 300 + b"^\r\nEYETRACKER_PORT^0^\r\n"
         b"EYETRACKER_PORT^65536^\r\nEYETRACKER_PORT^-1^\nEYETRACKER_HOST^^\nEYETRACKER_HOST^a\\^b\\n^\n"
         b"EYETRACKER_PORT^ 80^\nEYETRACKER_PORT^4242")
    seed("eyetracker_address", "not-utf8.txt", b"EYETRACKER_HOST^\xff\xfe^\r\nEYETRACKER_PORT^81^\r\n")
    # The confirmed macro fingerprints (byte 0: 32 times that many of a long-used
    # store first): more than the store keeps, case and length that are no
    # fingerprint, lines without their ends.
    seed("macro_trust", "too-many.txt", b"\x9d" + b"".join(b"%064x\r\n" % (n * 977) for n in range(40)))
    seed("macro_trust", "odd-lines.txt", b"\x00" + b"A" * 64 + b"\n" + b"a" * 63 + b"\n" + b"b" * 65 + b"\r\r\n" + b"c" * 64 +
         b"\n\n" + b"c" * 64 + b"\x00\n" + b"d" * 64)
    # A child program's output (byte 0: the piece dd writes at a time).
    seed("child_lines", "progress.txt", b"\x07" + b"Converting block 1 of 3\r\n 50%\r 75%\r\n\r\ndone\n"
         b"Gr\xc3\xbc\xc3\x9fe\nLatin \xe9t\xe9\n\xc3\nlast line without end")
    seed("child_lines", "one-long-line.txt", b"\xff" + b"x" * 5000 + b"\r" * 3)
    seed("child_lines", "beyond-unicode.txt", b"\x02" + b"\xf4\x9b\x90\x91r\na\xed\xa0\x80\n\xc0\xafx\n\xc3\xbc\n")
    seed("child_lines", "empty-lines.txt", b"\x00" + b"\n" * 200 + b"\x00\n\r\n")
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

    # Files users bring from elsewhere.
    seed("subject_file", "nan-and-huge.kymsub",
         b"BEGIN_SUBJECT_METABOLIC_DATA:\r\nNAME: \xff\xfe\r\nAGE: nan\r\nSEX: -2147483649\r\nWEIGHT: 7: inf\r\n"
         b"HEIGHT: 0: -1e400\r\nMAXHR: 1e9\r\nMETABOLIC_SUBJECT_TIMED_DATA_BEGIN\r\nSTARTTIME^2024-13-45^25:61:61\r\n"
         b"AGE_HT_WT^nan^inf^-inf^\r\nCALCULATIONS^1^2\r\nBP_CALIBRATION_VALUES:1:2:3\r\n"
         b"BP_CALIBRATION_TABLE:" + b"999:" * 600 + b"\r\nEND_SUBJECT_METABOLIC_DATA:\r\n")
    seed("subject_file", "no-end.kymsub", b"BEGIN_SUBJECT_METABOLIC_DATA:\r\nNAME: x\r\n" +
         b"METABOLIC_SUBJECT_TIMED_DATA_BEGIN\r\nSTARTTIME^2024-03-01^10:00:00\r\n" * 50)
    seed("metabolic_report_template", "many-sections.kymmrt",
         b"BEGIN_METABOLIC_REPORT\r\nMETABOLIC_REPORT_SELECTION^-1^\r\nMETABOLIC_REPORT_GRAPH_WIDTH^2147483648^\r\n" +
         b"BEGIN_METABOLIC_SECTION \r\nMETABOLIC_SECTION_NAME^ <script>\r\n" * 300)
    seed("metabolic_report_template", "logo-escape.kymmrt",
         b"BEGIN_METABOLIC_REPORT\r\nMETABOLIC_REPORT_LOGO_FILENAME^../../../../etc/passwd\r\n"
         b"METABOLIC_REPORT_GRAPH_WIDTH^-5^\r\nEND_METABOLIC_REPORT\r\n")
    seed("flow_head_calibration", "counts.kymfcd", b"FLOW_CAL_VERSION:2\r\nFLOW_CAL_STEP_VOLTAGE, nan\r\n"
         b"FLOW_CAL_VOLUME_FACTOR, -1e400\r\nFLOW_CAL_CONDUCTANCE_VCTR, " + b"1e308, " * 50 + b"x, \r\nEND_FLOW_CAL_FILE\r\n")
    seed("flow_head_calibration", "reduced-short.kymfcd", b"FLOW_CAL_STEP_VOLTAGE, 0.5\r\nFLOW_CAL_CONDUCTANCE_VCTR, " +
         b"1, " * 1000 + b"\r\n")
    seed("flow_head_calibration", "date.kymfcd", b"FLOW_CAL_VERSION:2\r\nFLOW_CAL_STEP_VOLTAGE, 0.5\r\n"
         b"FLOW_CAL_DATE_TIME, 9999-99-99 99:99:99\r\nFLOW_CAL_CONDUCTANCE_VCTR, 1, 2,\r\nEND_FLOW_CAL_FILE\r\n")
    seed("video_capture_setup", "extremes.txt",
         b"BEGIN_VIDEOCAPTURE_SETUP\r\nRECORD_VIDEO^1\r\nVIDEO_SOURCE^2147483647^\xff\r\nVIDEO_FORMAT^-2147483648\r\n"
         b"VIDEO_SIZE^-7\r\nAUDIO_SOURCE^99999999999^x^y^z\r\n^^^^\r\n")
    seed("multipoint_table", "numbers.csv", b"0,0\r\n1,2.5\r\n2,5.25,extra\r\n 3 ,7\r\nx,1\r\n4;8\r\n1e308,-1e308\r\n"
                                            b"nan,1\r\ninf,2\r\n0x10,3\r\n,\r\n5")
    seed("multipoint_table", "one-x.csv", b"1,1\n1,2\n1,3\n1,4\n")
    seed("multipoint_table", "tiny.csv", b"1e-320,1e-320\n2e-320,-1e-320\n3e-320,5\n")
    seed("journal_table", "quotes.txt", b'"a""b",",", "x"y\r\n"unended\r\n\xef\xbb\xbf,\xff\r\r\n\n,,,,,,,,,,')
    seed("journal_xml", "deep.xml", b'<?xml version="1.0"?><richtext version="1.0.0.0">' +
         b"<paragraphlayout>" * 200 + b'<image imagetype="15"><data>' + b"A" * 40 + b"</data></image>")
    seed("journal_xml", "table.xml", b'<?xml version="1.0"?><richtext version="1.0.0.0"><paragraphlayout>'
         b'<table rows="2147483647" cols="-1"><cell><paragraph><text>1</text></paragraph></cell></table>'
         b'<image imagetype="15" width="99999999"><data>iVBORw0KGgo=</data></image></paragraphlayout></richtext>')
    # Device streams: the eye tracker's lines (byte 0: the piece length).
    seed("eyetracker_stream", "replies.txt", b"\x10" +
         b'<ACK ID="SCREEN_SIZE" X="0" Y="0" WIDTH="nan" HEIGHT="1e39" />\r\n'
         b'<ACK ID="PRODUCT_ID" VALUE="' + b"&amp;&#0;&#xFFFFFFFF;" * 3 + b'" />\r\n'
         b'<ACK ID="SERIAL_ID" />\r\n<REC TIME="1.0" USER="\xff" />\n<REC/>\r\n<ACK' + b" x" * 200 + b"\r\n")
    seed("eyetracker_stream", "records.txt", b"\x00" +
         b'<ACK ID="SCREEN_SIZE" X="0" Y="0" WIDTH="1280" HEIGHT="1024" />\r\n' +
         b'<REC TIME="0.01667" FPOGX="0.5" FPOGY="0.5" FPOGS="0" FPOGD="0.1" FPOGID="1" FPOGV="1" USER="a &lt; b" />\r\n' * 20)
    # ANT: a stream framed by hand (sync, length, id, data, XOR checksum); byte 0 the piece length.
    def ant(msg_id, data):
        body = bytes([0xA4, len(data), msg_id]) + bytes(data)
        check = 0
        for b in body:
            check ^= b
        return body + bytes([check])
    seed("ant_pages", "framing.bin", b"\x02" + b"\xa4\xa4\x00" + ant(0x4E, [9, 1, 2, 3, 4, 5, 6, 7, 8]) +
         ant(0x4E, [0, 0x10]) + ant(0x40, [200, 1, 7]) + ant(0x4E, [1] * 32) + b"\xa4\xff\x4e" + b"\x00" * 40 +
         ant(0x4E, [0, 0x10, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF]) + ant(0x40, [0]) + ant(0x6F, []))
    seed("ant_key_file", "grouped.txt", b"B9 A5 21 FB BD 72 C3 45\r\n")
    seed("ant_key_file", "odd.txt", b"B9A521FBBD72C34\r\n")
    seed("ant_key_file", "junk.txt", b"\xef\xbb\xbfB9:A5-21,FB  BD72 C3 45 46\x00\r\n" + b"0" * 300)
    # The ERG board's answers: byte 0 the read piece, then length-prefixed answers.
    def erg(code, data):
        body = bytes([0xFB, code, len(data)]) + bytes(data)
        crc = binascii.crc_hqx(body, 0)
        return body + bytes([crc >> 8, crc & 0xFF])
    answers = [erg(0x10, [5]), erg(0x10, [5])[:-1], b"\xfb\x99\x02\x01\x02\x00\x00", erg(0x11, [1, 2, 3]),
               b"\x00" * 255, erg(0x20, [7]) * 40, b""]
    seed("erg_board_replies", "damaged.bin", b"\x0f" + b"".join(bytes([min(len(a), 255)]) + a[:255] for a in answers))
    # A serial device's lines: piece, raw bytes after each line, ring start; then the stream.
    seed("serial_lines", "lines.txt", b"\x0f\x02\x40" + b"ok\r\n\r\n\n1,2,3\rTEMP 37.0\r\n\xc3\xa9t\xc3\r\n\x00\x00\r\n")
    seed("serial_lines", "long-line.txt", b"\xff\x00\x00" + b"x" * 2000 + b"\r\n" + b"y\n" * 300)

    # The FTDI library's answers about the output units: count, serials, then statuses and words.
    def units(serials, rest):
        return bytes([len(serials)]) + b"".join(bytes([len(x)]) + x for x in serials) + rest
    seed("wt1_units", "two-units.bin", units([b"QVWT100002", b"QVWT100001"], b"\x00" * 40 + b"\xff\x00\x00\x01" * 8))
    seed("wt1_units", "five-units.bin", units([b"QVWT1%05d" % n for n in (3, 3, 1, 99999, 2)] + [b"FTSIM12345"],
                                              b"\x00\x04\x00\x01\x00\x00\x07" * 20))
    seed("wt1_units", "odd-serials.bin", units([b"", b"QVWT1", b"QVWT1\x0012345", b"QVWT1-0001", b"x" * 255],
                                               b"\x04\x04\x00\x11\x00\x00\x00\x00\xff\xff\xff\xff"))
    # The peripheral controller's firmware image: sizes around the block of 512 bytes.
    seed("mu5_firmware", "one-byte.bin", b"\x7f")
    seed("mu5_firmware", "one-block.bin", bytes(range(256)) * 2)
    seed("mu5_firmware", "block-and-one.bin", b"\xa5" * 513)

    # The scope's answers: modes, rate, room; then texts (length, bytes), numbers
    # (four bytes little-endian) and samples (two bytes each) in the order asked.
    def text(t):
        return bytes([len(t)]) + t
    def num(*values):
        return b"".join(struct.pack("<i", v) for v in values)
    def samples(codes):
        return b"".join(struct.pack("<H", c) for c in codes)
    head = text(b"Analog Discovery 2") + text(b"SN210321ABCD") + num(2, 100000000)
    seed("scope_stream", "reads.bin", b"\x30\x06\x3f" + head +
         num(64, 0, 0) + samples(range(8000, 8128, 2)) + samples(range(8192, 8320, 2)) + num(0x55) +
         num(10, 3, 1) + samples([0x3FFF, 0, 0xFFFF, 8192] * 5) + num(0))
    seed("scope_stream", "counts.bin", b"\x00\xff\x00" + text(b"") + text(b"x" * 255) + num(-1, -5) +
         num(2147483647, -2147483648, 2147483647) + num(-7, 0, 0) + num(10001, 0, 0) + samples([0xFFFF] * 300))

    # The blood-pressure sensor's answers: a sensor that never gets ready, one
    # whose progress never finishes, and a table cut short.
    seed("ppg_sensor", "never-ready.bin", b"\x33" * 8 + b"\x00" * 400)
    seed("ppg_sensor", "endless-progress.bin", b"\x33" * 8 + b"\x01" + b"\x00\x00" * 300)
    seed("ppg_sensor", "short-table.bin", b"\x33" * 8 + b"\x01\x01" + b"\xff" * 100)

    for target, files in seeds.items():
        os.makedirs(os.path.join(out, target), exist_ok=True)
        for name, data in files:
            with open(os.path.join(out, target, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
