#!/usr/bin/python3
"""The golden corpus of linsuan-cli: a fixed list of runs over every command, recorded once and
compared after every change that must not alter what the program prints or writes.

  golden.py record CLI CORPUS   run every case and write the corpus (xz-compressed JSON lines)
  golden.py compare CLI CORPUS  run every case and list each one whose output differs
  golden.py list                print the cases, one per line

A case records the exit code, standard output, standard error and every file the run writes:
a PDF as its text (pdftotext -layout) and page count, an .xlsx as the text of its XML parts,
anything else as its SHA-256. Each run gets a fresh working folder and HOME, and a private
copy of the program, so no custom formula or pipe file and no setting leaks in.
"""

import concurrent.futures
import glob
import hashlib
import json
import lzma
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))

# Cities chosen to cover every kind of automatic choice: by t (北京, 长春, 成都, 西安), by P band
# (长沙), interval formulas by P (广州, 深圳), P and t together with the period conversion (海口),
# single formulas, long-duration rows, and 平凉's refusals.
CITIES = [
    ("北京", "北京"), ("北京", "北京第Ⅰ区"), ("广东", "广州中心城区"), ("广东", "深圳东部流域"),
    ("广东", "广州中心城区（单一重现期）"), ("海南", "海口市"), ("湖南", "长沙"), ("吉林", "长春"),
    ("四川", "成都"), ("陕西", "西安"), ("江苏", "南京"), ("江苏", "常州"), ("河南", "郑州"),
    ("浙江", "杭州"), ("天津", "天津"), ("重庆", "江北区"), ("甘肃", "兰州"), ("甘肃", "平凉"),
    ("湖北", "武汉"), ("辽宁", "沈阳"),
]
PERIODS = ["1", "2", "3", "5", "10", "20", "50", "100"]
DURATIONS = ["5", "10", "15", "30", "60", "120", "180", "240", "600"]
PROVINCES = ["安徽", "北京", "重庆", "甘肃", "广东", "广西", "海南", "河南", "湖北", "湖南", "吉林",
             "江苏", "江西", "辽宁", "内蒙古", "山东", "陕西", "四川", "天津", "新疆", "浙江", "上海"]
DITCHES = ["矩形明沟", "梯形明沟", "矩形暗沟", "梯形暗沟"]


def materials():
    with open(os.path.join(HERE, "..", "..", "resources", "catalogue", "pipe.tsv"),
              encoding="utf-8") as f:
        rows = [line.split("\t") for line in f.read().splitlines()[1:] if line.strip()]
    return [r[0] for r in rows]


# Data files of every version. Each is GBK, CRLF-free, as the window writes them.
SEG130 = [
    "60|0.8|0|3|0|0|0|0.65|0|0|0|0|钢筋混凝土管|0|0|0|0|d|400|400|3|0|0|0|0|0|0|0",
    "55|1.2|0|3|0|0|0|0.65|0|0|0|0|钢筋混凝土管|0|0|0|0|d|500|500|3|0|0|0|0.6|0.6|0|12",
    "70|1.5|0|3|0|0|0|0.65|0|0|0|0|钢筋混凝土管|0|0|0|0|d|400|400|3|0|0|0|0|0|0|0",
    "80|2.0|0|3|0|0|0|0.65|0|0|0|0|钢筋混凝土管|0|0|0|0|d|700|700|2.5|0|0|0|0|0|0|0",
    "65|1.8|0|3|0|0|0|0.65|0|0|5|0|钢筋混凝土管|0|0|0|0|d|800|800|2.5|0|0|0|0|0|0|0",
    "90|2.2|0|3|0|0|0|0.65|0|0|0|0|钢筋混凝土管|0|0|0|0|d|900|900|2.5|0|0|0|0|0|0|0",
    "75|1.6|0|3|0|0|0|0.65|0|0|0|0|钢筋混凝土管|0|0|0|0|d|900|900|2.5|0|0|0|0|0|0|0",
    "85|1.4|0|3|0|0|0|0.65|0|0|0|0|钢筋混凝土管|0|0|0|0|d|1000|1000|2.0|0|0|0|0|0|0|0",
]
DITCH130 = [
    "50|0.5|0|3|0|0|0|0.6|0|0|0|0|钢筋混凝土管|0|0|0|0|d|400|400|3|0|0|0|0|0|0|0",
    "60|0.7|0|3|0|0|0|0.6|0|0|2|0|钢筋混凝土管|0|0|0|0|d|500|500|0|0|0|0|0|0|0|0",
    "80|0.8|0|3|0|0|0|0.6|0|0|0|0|矩形明沟|0.015|1.2|0.5|0||0|0|2|0|0|0|0|0|0|0",
    "40|0.3|0|3|0|0|0|0.6|0|0|0|0|梯形明沟|0.02|0.8|0.6|1.5||0|0|3|0|0|0|0|0|0|0",
]


def file130(province, city, period, t1, segments, inner="0", version="1.30", fields=28):
    lines = [f"室外详细计算文件，版本号{version}，", f"省={province}", f"市={city}",
             f"重现期={period}", f"地面集水时间t1={t1}", "默认管道材质=钢筋混凝土管",
             f"按内径计算={inner}", "默认坡度=3", f"管段数={len(segments)}"]
    for k, s in enumerate(segments, 1):
        lines.append(f"{k}=" + "|".join(s.split("|")[:fields]))
    return "\n".join(lines) + "\n"


def file110(with_additional=True):
    rows = [("管段编号", ["1-2", "2-3", "3-4"]), ("管段长度m", ["50.00", "60.00", "45.00"]),
            ("汇水面积ha", ["0.5000", "0.7000", "0.4000"]), ("转输面积ha", ["", "0.5000", "1.2000"]),
            ("重现期Y", ["3.0", "3.0", "3.0"]), ("降雨历时min", ["12.00", "13.00", "14.00"]),
            ("管内时间min", ["1.00", "1.00", "1.00"]), ("暴雨强度L/s.ha", ["", "", ""]),
            ("径流系数", ["0.600", "0.600", "0.650"]), ("平均径流系数", ["", "", ""]),
            ("单位流量(L/s)/ha", ["", "", ""]), ("附加流量L/s", ["0.00", "2.00", "0.00"]),
            ("设计流量L/s", ["", "", ""]),
            ("管(沟)材质", ["钢筋混凝土管", "钢筋混凝土管", "钢筋混凝土管"]),
            ("管径|沟底宽(m)", ["d400", "d500", "d600"]), ("内径mm|沟W×H(m)", ["400", "500", "600"]),
            ("坡度‰", ["3.00", "3.00", "2.50"]), ("流速m/s", ["", "", ""]),
            ("排水能力L/s", ["", "", ""]), ("管道坡降m", ["", "", ""])]
    version = "1.10" if with_additional else "1.00"
    lines = [f"室外详细计算文件，版本号{version}，"]
    for name, cells in rows:
        if name == "附加流量L/s" and not with_additional:
            continue
        lines.append(",".join([name] + cells))
    return "\n".join(lines) + "\n"


def fixtures():
    return {
        "chain130.txt": file130("北京", "北京", "3", "10", SEG130),
        "chain130inner.txt": file130("北京", "北京", "2", "12", SEG130, inner="-1"),
        "ditch130.txt": file130("重庆", "江北区", "3", "12", DITCH130),
        "haikou130.txt": file130("海南", "海口市", "20", "10", SEG130[:5]),
        "guangzhou130.txt": file130("广东", "广州中心城区", "5", "10", SEG130[:6]),
        "chain120.txt": file130("北京", "北京", "3", "10", SEG130[:4], version="1.20", fields=24),
        "chain110.txt": file110(True),
        "chain100.txt": file110(False),
        "broken.txt": "室外详细计算文件，版本号1.30，\n省=北京\n",
        "future.txt": "室外详细计算文件，版本号1.90，\n",
        # What `table 江苏 南京 --unit mmmin --csv` printed, for the formula compilation.
        "nanjing.csv": "t,2,3,5,10,20,50,100\n5,1.987,2.246,2.572,3.016,3.459,4.045,4.488\n10,1.722,1.946,2.230,2.614,2.998,3.506,3.890\n15,1.527,1.726,1.977,2.318,2.658,3.109,3.449\n20,1.377,1.556,1.783,2.090,2.397,2.803,3.110\n30,1.159,1.310,1.501,1.759,2.018,2.360,2.618\n45,0.948,1.071,1.227,1.439,1.650,1.930,2.141\n60,0.809,0.914,1.047,1.228,1.408,1.647,1.827\n90,0.635,0.718,0.822,0.964,1.105,1.293,1.434\n120,0.529,0.598,0.685,0.803,0.921,1.077,1.195\n150,0.457,0.516,0.591,0.693,0.795,0.929,1.031\n180,0.404,0.456,0.523,0.613,0.703,0.822,0.912\n",
        "short.csv": "t,2,3\n5,1.9,2.2\n10,1.7,1.9\n",
    }


def cases():
    out = []

    def add(name, args, writes=()):
        out.append({"id": f"{len(out):04d} {name}", "args": args, "writes": list(writes)})

    add("help", ["--help"])
    add("version", ["--version"])
    add("nothing", [])
    add("unknown", ["frobnicate"])
    add("provinces", ["provinces"])
    add("catalogue", ["catalogue"])
    add("catalogue csv", ["catalogue", "--csv"])
    for p in PROVINCES:
        add(f"cities {p}", ["cities", p])
    for prov, city in CITIES:
        add(f"formulas {city}", ["formulas", prov, city])
    add("formulas initials", ["formulas", "gd", "gzzx"])
    add("formulas ambiguous", ["formulas", "广东", "广州"])

    for prov, city in CITIES:
        for P in PERIODS:
            for t in DURATIONS:
                add(f"intensity {city} {P} {t}", ["intensity", prov, city, "--P", P, "--t", t])
        add(f"intensity {city} main-only", ["intensity", prov, city, "--P", "5", "--t", "20",
                                            "--main-only"])
        add(f"intensity {city} formula 2", ["intensity", prov, city, "--P", "5", "--t", "20",
                                            "--formula", "2"])
        add(f"intensity {city} fraction", ["intensity", prov, city, "--P", "0.5", "--t", "7.5"])
    for bad in (["--P", "0", "--t", "10"], ["--P", "3", "--t", "-1"], ["--P", "x", "--t", "10"],
                ["--P", "3"], ["--t", "10"]):
        add(f"intensity bad {' '.join(bad)}", ["intensity", "北京", "北京"] + bad)

    for prov, city in CITIES:
        for unit in ("q", "mmmin", "mmh", "mm"):
            add(f"table {city} {unit}", ["table", prov, city, "--P", "1,2,3,5,10,20,50,100", "--t",
                                         "5,10,15,20,30,45,60,90,120,150,180", "--unit", unit])
        add(f"table {city} csv", ["table", prov, city, "--P", "2,5,10", "--t", "5,10,60",
                                  "--csv", "--digits", "5"])

    for prov, city in CITIES:
        add(f"storm {city}", ["storm", prov, city, "--P", "5", "--duration", "120", "--step", "5"])
        add(f"storm {city} csv", ["storm", prov, city, "--P", "10", "--duration", "180", "--step",
                                  "10", "--peak", "0.45", "--format", "csv"])
        add(f"storm {city} swmm", ["storm", prov, city, "--P", "3", "--duration", "60", "--step",
                                   "5", "--format", "swmm"])
    add("storm long", ["storm", "江苏", "南京", "--P", "5", "--duration", "1440", "--step", "60",
                       "--peak", "0.77"])
    add("storm bad step", ["storm", "北京", "北京", "--P", "5", "--duration", "120", "--step", "7"])

    mats = materials()
    calc_cities = CITIES[:12]
    for prov, city in calc_cities:
        for kind in ("1", "2"):
            for m in mats:
                args = ["calc", prov, city, "--type", kind, "--P", "5", "--t", "5", "--F", "800",
                        "--psi", "0.9", "--material", m]
                if kind == "2":
                    args += ["--n", "3", "--slope2", "5"]
                add(f"calc {city} {kind} {m}", args)
        for m in mats:
            add(f"calc {city} 3 {m}", ["calc", prov, city, "--type", "3", "--P", "3", "--t", "10",
                                       "--F", "20000", "--psi", "0.65", "--slope", "3",
                                       "--material", m, "--check"])
        for ditch in DITCHES:
            add(f"calc {city} 3 {ditch}", ["calc", prov, city, "--type", "3", "--P", "3", "--t",
                                           "10", "--F", "30000", "--psi", "0.6", "--slope", "2",
                                           "--material", ditch, "--width", "0.8",
                                           "--roughness", "0.015", "--side-slope", "1.5",
                                           "--check"])
        add(f"calc {city} no-inner", ["calc", prov, city, "--type", "3", "--P", "2", "--t", "15",
                                      "--F", "5000", "--psi", "0.8", "--no-inner", "--check"])
    for prov, city in CITIES[:6]:
        add(f"calc {city} pdf", ["calc", prov, city, "--type", "3", "--P", "3", "--t", "10", "--F",
                                 "20000", "--psi", "0.65", "--check", "--pdf", "out.pdf",
                                 "--project", "示例工程", "--designer", "张工"], ["out.pdf"])
    for bad in (["--type", "4"], ["--type", "1", "--F", "-5"], ["--type", "3", "--psi", "1.5"],
                ["--type", "1", "--material", "不存在的管"]):
        add(f"calc bad {' '.join(bad)}", ["calc", "北京", "北京", "--P", "3", "--t", "5"] + bad)

    for prov, city in CITIES:
        add(f"picture {city}", ["picture", prov, city, "out.png", "--P", "5", "--t", "20"],
            ["out.png"])
    add("picture jpg", ["picture", "北京", "北京", "out.jpg"], ["out.jpg"])
    add("picture bmp", ["picture", "海南", "海口市", "out.bmp", "--P", "20", "--t", "200"],
        ["out.bmp"])

    for m in mats:
        for flow in ("0.8", "5", "25", "120"):
            add(f"pipe {m} {flow} slope", ["pipe", "--material", m, "--flow", flow, "--slope", "5"])
        add(f"pipe {m} m3/h", ["pipe", "--material", m, "--flow", "30", "--flow-unit", "m3/h",
                               "--slope", "10"])
    add("pipe diameter", ["pipe", "--material", "钢筋混凝土管", "--flow", "200", "--diameter",
                          "600"])
    add("pipe no-inner", ["pipe", "--material", "PVC-U排水管", "--flow", "10", "--slope", "5",
                          "--no-inner"])
    for ditch in DITCHES:
        add(f"ditch {ditch} depth", ["ditch", "--kind", ditch, "--width", "0.6", "--roughness",
                                     "0.014", "--gradient", "0.003", "--depth", "0.4"])
        add(f"ditch {ditch} flow", ["ditch", "--kind", ditch, "--width", "0.6", "--roughness",
                                    "0.014", "--gradient", "0.003", "--flow", "250",
                                    "--side-slope", "1.5"])
        add(f"ditch {ditch} m3/s", ["ditch", "--kind", ditch, "--width", "1.2", "--roughness",
                                    "0.02", "--gradient", "0.001", "--flow", "0.9", "--flow-unit",
                                    "m3/s"])

    for name in sorted(n for n in fixtures() if n.endswith(".txt")):
        place = [] if name not in ("chain110.txt", "chain100.txt") else \
            ["--province", "重庆", "--city", "江北区"]
        add(f"network {name}", ["network", name] + place)
        add(f"network {name} initial", ["network", name, "--initial"] + place)
        add(f"network {name} check", ["network", name, "--check"] + place)
        add(f"network {name} initial check", ["network", name, "--initial", "--check"] + place)
        add(f"network {name} export", ["network", name, "--export", "out.xlsx"] + place,
            ["out.xlsx"])
        add(f"network {name} initial export", ["network", name, "--initial", "--export",
                                               "out.xlsx"] + place, ["out.xlsx"])
        add(f"network {name} pdf", ["network", name, "--check", "--pdf", "out.pdf", "--project",
                                    "示例", "--designer", "李工"] + place, ["out.pdf"])
        add(f"network {name} main-only", ["network", name, "--main-only"] + place)
    add("network missing", ["network", "absent.txt"])
    add("network 110 no place", ["network", "chain110.txt"])
    add("network other city", ["network", "chain130.txt", "--province", "广东", "--city",
                               "深圳东部流域", "--initial"])
    add("fit style 1", ["fit", "nanjing.csv", "--unit", "mmmin"])
    add("fit style 2", ["fit", "nanjing.csv", "--unit", "mmmin", "--style", "2"])
    add("fit pm", ["fit", "nanjing.csv", "--unit", "mmmin", "--pm"])
    add("fit check", ["fit", "nanjing.csv", "--unit", "mmmin", "--check", "江苏", "南京"])
    add("fit check q", ["fit", "nanjing.csv", "--check", "北京", "北京"])
    add("fit report", ["fit", "nanjing.csv", "--unit", "mmmin", "--report", "fit.pdf"],
        ["fit.pdf"])
    add("fit too small", ["fit", "short.csv", "--unit", "mmmin"])
    add("fit help", ["fit", "--help"])
    return out


def normalise_file(path):
    with open(path, "rb") as f:
        data = f.read()
    if path.endswith(".pdf"):
        text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True,
                              check=False).stdout.decode("utf-8", "replace")
        info = subprocess.run(["pdfinfo", path], capture_output=True, check=False).stdout.decode()
        pages = [line.split()[-1] for line in info.splitlines() if line.startswith("Pages:")]
        return {"pages": pages[0] if pages else "?", "text": text}
    if path.endswith(".xlsx"):
        parts = {}
        with zipfile.ZipFile(path) as z:
            for n in sorted(z.namelist()):
                if n.endswith(".xml") or n.endswith(".rels"):
                    parts[n] = z.read(n).decode("utf-8", "replace")
        return {"parts": parts}
    return {"sha256": hashlib.sha256(data).hexdigest(), "size": len(data)}


def drawing_module(cli):
    """linsuan-cli's drawing module as the build or the install lays it out beside the program's
    bin/ (<prefix>/lib.../linsuan/linsuan-drawing.so), or beside the program; None for a program
    without one."""
    folder = os.path.dirname(os.path.abspath(cli))
    found = sorted(glob.glob(os.path.join(os.path.dirname(folder), "lib*", "**", "linsuan",
                                          "linsuan-drawing.so"), recursive=True))
    found += glob.glob(os.path.join(folder, "linsuan-drawing.so"))
    return found[0] if found else None


def run_case(cli, case, fixture_bytes):
    with tempfile.TemporaryDirectory(prefix="golden-") as tmp:
        prog_dir = os.path.join(tmp, "bin")
        work = os.path.join(tmp, "work")
        home = os.path.join(tmp, "home")
        for d in (prog_dir, work, home):
            os.makedirs(d, mode=0o700)
        prog = os.path.join(prog_dir, "linsuan-cli")
        shutil.copy2(cli, prog)
        module = drawing_module(cli)
        if module:
            shutil.copy2(module, os.path.join(prog_dir, "linsuan-drawing.so"))
        for name, data in fixture_bytes.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        env = {"PATH": "/usr/bin:/bin", "HOME": home, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
               "QT_QPA_PLATFORM": "offscreen", "XDG_CONFIG_HOME": os.path.join(home, ".config"),
               "XDG_DATA_HOME": os.path.join(home, ".local/share"),
               "XDG_RUNTIME_DIR": home, "TZ": "UTC"}
        p = subprocess.run([prog] + case["args"], cwd=work, env=env, capture_output=True,
                           timeout=120, check=False)
        files = {}
        for name in case["writes"]:
            path = os.path.join(work, name)
            files[name] = normalise_file(path) if os.path.exists(path) else None
        return {"id": case["id"], "args": case["args"], "rc": p.returncode,
                "stdout": p.stdout.decode("utf-8", "replace"),
                "stderr": p.stderr.decode("utf-8", "replace"), "files": files}


def run_all(cli):
    fixture_bytes = {k: v.encode("gbk") for k, v in fixtures().items()}
    todo = cases()
    jobs = int(os.environ.get("GOLDEN_JOBS", str(os.cpu_count() or 2)))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        return list(pool.map(lambda c: run_case(cli, c, fixture_bytes), todo))


def load(corpus):
    with lzma.open(corpus, "rt", encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def first_difference(a, b):
    for key in ("rc", "stdout", "stderr"):
        if a[key] != b[key]:
            return key, a[key], b[key]
    for name in sorted(set(a["files"]) | set(b["files"])):
        if a["files"].get(name) != b["files"].get(name):
            return f"file {name}", a["files"].get(name), b["files"].get(name)
    return None


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "list":
        for c in cases():
            print(c["id"], "\t", " ".join(c["args"]))
        return 0
    if len(sys.argv) != 4 or sys.argv[1] not in ("record", "compare"):
        print(__doc__, file=sys.stderr)
        return 2
    mode, cli, corpus = sys.argv[1:]
    results = run_all(os.path.abspath(cli))
    if mode == "record":
        with lzma.open(corpus, "wt", encoding="utf-8", preset=9) as f:
            for r in results:
                f.write(json.dumps(r, ensure_ascii=False, sort_keys=True) + "\n")
        print(f"recorded {len(results)} runs in {corpus}")
        return 0
    recorded = {r["id"]: r for r in load(corpus)}
    differing = 0
    for r in results:
        old = recorded.pop(r["id"], None)
        if old is None:
            print(f"NEW      {r['id']}")
            differing += 1
            continue
        if old["args"] != r["args"]:
            print(f"ARGS     {r['id']}: the case list changed; record the corpus again")
            differing += 1
            continue
        diff = first_difference(old, r)
        if diff:
            differing += 1
            what, was, now = diff
            print(f"DIFFERS  {r['id']}  ({' '.join(r['args'])})  in {what}")
            print(f"  was: {json.dumps(was, ensure_ascii=False)[:600]}")
            print(f"  now: {json.dumps(now, ensure_ascii=False)[:600]}")
    for rid in recorded:
        print(f"MISSING  {rid}")
        differing += 1
    print(f"{len(results)} runs, {differing} differ")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
