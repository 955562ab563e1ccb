#!/usr/bin/env python3
# Writes the advance widths of DejaVu Sans Book and Bold, in em, as the C++ table of
# tal-engine/src/figures/text_measure.cpp: python3 scripts/font_widths.py, then paste the output
# over the table. It reads the fonts' own tables (head, hhea, hmtx, cmap format 4) and needs no
# package beyond Python.
import struct, sys
def tables(data):
    num = struct.unpack('>H', data[4:6])[0]
    t = {}
    for i in range(num):
        tag, _, off, ln = struct.unpack('>4sIII', data[12+16*i:28+16*i])
        t[tag.decode()] = (off, ln)
    return t
def widths(path, cps):
    d = open(path,'rb').read(); t = tables(d)
    upem = struct.unpack('>H', d[t['head'][0]+18:t['head'][0]+20])[0]
    nh = struct.unpack('>H', d[t['hhea'][0]+34:t['hhea'][0]+36])[0]
    hm = t['hmtx'][0]
    adv = [struct.unpack('>H', d[hm+4*i:hm+4*i+2])[0] for i in range(nh)]
    co = t['cmap'][0]
    n = struct.unpack('>H', d[co+2:co+4])[0]
    sub = None
    for i in range(n):
        pid, eid, off = struct.unpack('>HHI', d[co+4+8*i:co+12+8*i])
        if pid == 3 and eid == 1: sub = co+off
    fmt, ln = struct.unpack('>HH', d[sub:sub+4]); assert fmt == 4
    segx2 = struct.unpack('>H', d[sub+6:sub+8])[0]; seg = segx2//2
    ends = struct.unpack('>%dH'%seg, d[sub+14:sub+14+segx2])
    starts = struct.unpack('>%dH'%seg, d[sub+16+segx2:sub+16+2*segx2])
    deltas = struct.unpack('>%dh'%seg, d[sub+16+2*segx2:sub+16+3*segx2])
    ro_off = sub+16+3*segx2
    ros = struct.unpack('>%dH'%seg, d[ro_off:ro_off+segx2])
    def gid(c):
        for i in range(seg):
            if starts[i] <= c <= ends[i]:
                if ros[i] == 0: return (c + deltas[i]) & 0xFFFF
                a = ro_off + 2*i + ros[i] + 2*(c-starts[i])
                g = struct.unpack('>H', d[a:a+2])[0]
                return (g + deltas[i]) & 0xFFFF if g else 0
        return 0
    out = {}
    for c in cps:
        g = gid(c)
        if g == 0: continue
        out[c] = adv[min(g, nh-1)] / upem
    return out
cps = list(range(0x20, 0x7f)) + list(range(0xa0, 0x100)) + list(range(0x391, 0x3ca)) + \
      [0x2013, 0x2014, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2026, 0x2032, 0x2033, 0x2070, 0x00b9, 0x00b2, 0x00b3] + \
      list(range(0x2074, 0x207a)) + list(range(0x2080, 0x208a)) + [0x2190, 0x2192, 0x2194, 0x2212, 0x2248, 0x2260, 0x2264, 0x2265, 0x221e, 0x221a, 0x2211, 0x222b, 0x2202, 0x2206, 0x2207]
cps = sorted(set(cps))
base = '/usr/share/fonts/truetype/dejavu/'
book = widths(base+'DejaVuSans.ttf', cps); bold = widths(base+'DejaVuSans-Bold.ttf', cps)
print('// Made by scripts/font_widths.py from DejaVu Sans Book and Bold (fonts-dejavu-core): advance')
print('// widths in em, per code point.')
print('constexpr GlyphWidth sans_widths[] = {')
line = '   '
for c in cps:
    if c not in book or c not in bold: continue
    item = ' {0x%x, %.4f, %.4f},' % (c, book[c], bold[c])
    if len(line) + len(item) > 118:
        print(line); line = '   '
    line += item
print(line)
print('};')
