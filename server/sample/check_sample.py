#!/usr/bin/env python3
"""Checks the stand-in server's sample data the way the client will read it.

Loads catalog.json and every scopes/<id>.json next to this file, reads each
by-scope payload with the client's rules (list extraction, sorting by subject,
de-duplication, type inference, options and answer keys) and reports:

  * catalog structure problems;
  * raw questions the client would reject, or that parse to an answer that
    cannot be right for their type (a single or judge question with several
    correct options, a multiple-choice question with only one);
  * raw ids that two different questions share by accident;
  * counts per scope, subject and type, alone and with every scope selected.

Usage: check_sample.py [--show SCOPE_ID ...]   (exit status 1 on any problem)
Only the standard library is used.
"""

import json
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent

# --- text helpers ------------------------------------------------------------

_SPACE = "\\s\ufeff"


def is_space(ch):
    return ch.isspace() or ch == "\ufeff"


def trim(s):
    start, end = 0, len(s)
    while start < end and is_space(s[start]):
        start += 1
    while end > start and is_space(s[end - 1]):
        end -= 1
    return s[start:end]


def absent(obj, key):
    return obj.get(key) is None


def text_form(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        return repr(v)
    if isinstance(v, str):
        return v
    if v is None:
        return "null"
    return json.dumps(v, ensure_ascii=False)


def rx(pattern):
    """Compiles an ECMAScript-style pattern whose \\s also covers U+FEFF."""
    out, in_class, i = [], False, 0
    while i < len(pattern):
        ch = pattern[i]
        if ch == "\\" and i + 1 < len(pattern):
            pair = pattern[i:i + 2]
            out.append(_SPACE if pair == "\\s" and in_class else
                       "[" + _SPACE + "]" if pair == "\\s" else pair)
            i += 2
            continue
        if ch == "[":
            in_class = True
        elif ch == "]":
            in_class = False
        out.append(ch)
        i += 1
    return re.compile("".join(out))


R1 = rx(r"^([A-Za-z])[\.、．:\s]+")
R2 = rx(r"[\r\n]+")
R3 = rx(r"\s+(?=[A-Za-z][\.、．:])")
R4 = rx(r"\s")
R5 = rx(r"^[A-Za-z][.、:．\s]")
R6 = rx(r"\s+")
R7 = rx(r"^([A-Za-z])[\.、．:\s]\s*(.+)$")
R8 = rx(r"^([A-Za-z])[.、:．\s]\s*(.+)$")
R9 = rx(r"^([A-Za-z])[\.、．:]\s*(.+)$")
R10 = rx(r"^([A-Za-z])[\.、．:]\s*")
R11 = rx(r"[\.、．:]$")
R12 = rx(r"[,，、\s]+")
R13 = rx(r"[A-Za-z]")
R14 = rx(r"^[A-Za-z][\.、．:]\s*")

LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def parse_int_text(s):
    s = trim(s)
    m = re.fullmatch(r"([+-]?)(0[xX][0-9a-fA-F]+|[0-9]+)", s)
    if not m:
        return None
    body = m.group(2)
    n = int(body, 16) if body[:2].lower() == "0x" else int(body)
    return -n if m.group(1) == "-" else n


def lenient_int(v):
    if v is None:
        return None
    if isinstance(v, bool):
        return parse_int_text(text_form(v))
    if isinstance(v, int):
        return v
    if isinstance(v, float):
        return int(v)
    return parse_int_text(text_form(v))


def is_truthy(v):
    if v is True:
        return True
    if isinstance(v, (int, float)) and not isinstance(v, bool):
        return v == 1
    if v is None:
        return False
    return trim(text_form(v)).lower() in ("1", "true", "yes")


# --- subject and type ----------------------------------------------------------

SUBJECT_KEYS = [
    "subject", "question_subject", "knowledge_type", "category_type", "category",
    "question_category", "knowledge_category", "module", "module_type",
    "question_module", "exam_subject", "subject_type", "question_belong", "belong",
    "belong_type", "knowledge_type_name", "type_name",
]
FLAG_KEYS = ["is_legal", "is_legal_knowledge", "legal_knowledge", "is_law"]


def legal_text(s):
    return s in ("1", "legal", "law", "legal_knowledge", "legal_knowledge_questions") or any(
        w in s for w in ("legal", "law", "法规", "法律"))


def professional_text(s):
    return s in ("2", "professional", "pro") or any(w in s for w in ("professional", "专业", "能力"))


def subject_from_value(v):
    if v is None:
        return None
    if isinstance(v, bool):
        return "legal" if v else None
    if isinstance(v, (int, float)):
        n = int(v)
        return {1: "legal", 2: "professional"}.get(n)
    s = trim(text_form(v)).lower()
    if not s:
        return None
    if legal_text(s):
        return "legal"
    if professional_text(s):
        return "professional"
    return None


def infer_subject(raw):
    for key in SUBJECT_KEYS:
        found = subject_from_value(raw.get(key))
        if found:
            return found
    for key in FLAG_KEYS:
        if is_truthy(raw.get(key)):
            return "legal"
    return None


def parse_type(raw):
    fmt = None if absent(raw, "options_format") else text_form(raw["options_format"]).lower()
    if fmt in ("judgment", "judge"):
        return "judge"
    value = None
    for key in ("question_type", "type", "q_type"):
        if not absent(raw, key):
            value = raw[key]
            break
    category = raw.get("category")
    if category is not None and subject_from_value(category) is not None:
        category = None
    if value is None:
        value = category
    if value is None:
        return "single" if fmt == "choice" else None
    if isinstance(value, int) and not isinstance(value, bool):
        return {1: "single", 2: "multiple", 3: "indefinite", 4: "judge"}.get(value)
    s = text_form(value).lower()
    if s in ("single", "radio") or "单选" in s or s == "1":
        return "single"
    if s in ("multiple", "multi", "multi_choice", "multiple_choice") or ("多选" in s and "不定" not in s):
        return "multiple"
    if s in ("indefinite", "indefinite_choice") or "不定" in s:
        return "indefinite"
    if s in ("judgment", "judge", "true_false", "boolean") or "判断" in s:
        return "judge"
    return None


def first_non_blank(raw, keys):
    for key in keys:
        if absent(raw, key):
            continue
        t = trim(text_form(raw[key]))
        if t:
            return t
    return None


STEM_KEYS = ["question_text", "content", "title", "stem", "question", "question_content", "question_title"]
EXPLANATION_KEYS = ["explanation", "analysis", "resolve", "answer_analysis", "parsing"]


def raw_id(raw):
    for key in ("id", "question_id", "pk"):
        if not absent(raw, key):
            return text_form(raw[key])
    return None


# --- options and answers -------------------------------------------------------

def format_option(label, text):
    L = trim(label).upper()
    T = trim(text)
    if not T and L:
        return L + "."
    if T in ("✓", "√"):
        T = "√"
    elif T in ("✕", "×"):
        T = "×"
    m = R1.match(T)
    if m:
        return m.group(1).upper() + ". " + trim(T[m.end():])
    return L + ". " + T if L else T


def option_key(line):
    t = trim(line)
    if not t:
        return ""
    m = R10.match(t)
    if m:
        return m.group(1).upper()
    if t[0] in "✓√":
        return "✓"
    if t[0] in "✕×":
        return "✕"
    first = R6.split(t)[0]
    first = R11.sub("", first, count=1)
    return first.upper()


def decode_list(v):
    if isinstance(v, list):
        return v
    if isinstance(v, str) and trim(v):
        try:
            d = json.loads(v)
        except ValueError:
            return None
        return d if isinstance(d, list) else None
    return None


def options_from_list(items):
    lines = []
    for i, el in enumerate(items or []):
        if isinstance(el, str):
            t = trim(el)
            if not t:
                continue
            m = R7.match(t)
            if m:
                lines.append(format_option(m.group(1), trim(m.group(2))))
            elif i < 26:
                lines.append(format_option(LETTERS[i], t))
            else:
                lines.append(t)
        elif isinstance(el, dict):
            label = ""
            for k in ("label", "key", "option"):
                if not absent(el, k):
                    label = text_form(el[k])
                    break
            label = trim(label).upper()
            text = ""
            for k in ("text", "content", "value", "title"):
                if not absent(el, k):
                    text = text_form(el[k])
                    break
            text = trim(text)
            if not label and i < 26:
                label = LETTERS[i]
            if label or text:
                lines.append(format_option(label, text))
    return lines


def legacy_options(items):
    lines = []
    for el in items:
        if isinstance(el, str):
            lines.append(format_option("", el))
        elif isinstance(el, dict):
            label = text_form(el["label"]) if not absent(el, "label") else (
                text_form(el["key"]) if not absent(el, "key") else "")
            text = text_form(el["text"]) if not absent(el, "text") else (
                text_form(el["content"]) if not absent(el, "content") else "")
            lines.append(format_option(label, text))
    return lines


def options_fallback(text, type_text):
    t = trim(text)
    if not t:
        return []
    lines = [trim(x) for x in R2.split(t)]
    lines = [x for x in lines if x]
    if type_text in ("judgment", "judge"):
        return [(LETTERS[i], x) for i, x in enumerate(lines[:26])]
    if len(lines) >= 2:
        out = []
        for i, x in enumerate(lines[:26]):
            m = R8.match(x)
            out.append((LETTERS[i], trim(m.group(2)) if m else x))
        return out
    t = lines[0]
    if R3.search(t):
        pieces = [trim(p) for p in R3.split(t)]
        pieces = [p for p in pieces if p]
        out = []
        for i, p in enumerate(pieces):
            m = R9.match(p)
            if m:
                out.append((m.group(1).upper(), trim(m.group(2))))
            else:
                out.append((LETTERS[i] if i < 26 else "", p))
        return out
    if R4.search(t):
        pieces = [t] if R5.match(t) else [p for p in R6.split(t) if p]
    else:
        pieces = [t]
    return [(LETTERS[i], p) for i, p in enumerate(pieces[:26])]


def type_text_of(raw):
    for k in ("question_type", "type"):
        if not absent(raw, k):
            return text_form(raw[k]).lower()
    return "single"


def parse_options(raw, qtype):
    lines = options_from_list(decode_list(raw.get("options_list")))
    if lines:
        return lines
    type_text = type_text_of(raw)
    fmt = "" if absent(raw, "options_format") else text_form(raw["options_format"]).lower()
    judge_flag = fmt == "judgment" or qtype == "judge" or type_text == "judgment"
    ot = raw.get("options_text")
    if isinstance(ot, str) and trim(ot):
        items = options_fallback(ot, "judgment" if judge_flag else type_text)
        return [x for x in (format_option(l, t) for l, t in items) if x]
    value = raw.get("options") if not absent(raw, "options") else raw.get("choices")
    if isinstance(value, str) and trim(value):
        return [format_option(l, t) for l, t in options_fallback(value, type_text)]
    if isinstance(value, list) and value:
        return legacy_options(value)
    if judge_flag:
        return ["A. √", "B. ×"]
    return []


ANSWER_KEYS = ["correct_answer", "correct_answers", "answer", "answers", "standard_answer", "right_answer"]


def answer_keys(answer, options, qtype):
    s = trim(answer)
    keys = []

    def add(k):
        if k not in keys:
            keys.append(k)

    if qtype == "judge":
        low = s.lower()
        if any(c in s for c in ("✓", "√", "正确")) or s in ("对", "是", "1") or low in ("true", "yes"):
            add("✓")
            add("A")
        if any(c in s for c in ("✕", "×", "错误")) or s in ("错", "否", "0") or low in ("false", "no"):
            add("✕")
            add("B")
    for m in R13.finditer(s):
        add(m.group(0).upper())
    for o in options:
        body = trim(R14.sub("", o, count=1))
        if s == body or s == o or (body and body in s):
            add(option_key(o))
    return keys


def parse_correct(raw, options, qtype):
    value = None
    for k in ANSWER_KEYS:
        if not absent(raw, k):
            value = raw[k]
            break
    keys = []

    def extend(ks):
        for k in ks:
            if k not in keys:
                keys.append(k)

    if isinstance(value, list):
        for el in value:
            extend(answer_keys(text_form(el), options, qtype))
    elif value is not None:
        s = trim(text_form(value))
        if any(c in s for c in (",", "，", "、")):
            for piece in R12.split(s):
                if trim(piece):
                    extend(answer_keys(trim(piece), options, qtype))
        extend(answer_keys(s, options, qtype))
    if not keys:
        return [], None
    chosen = [o for o in options if option_key(o) in keys]
    if chosen:
        return chosen, None
    n = parse_int_text(text_form(value)) if not isinstance(value, list) else None
    if n is not None and 1 <= n <= len(options):
        return [options[n - 1]], "position"
    return [], None


class Rejected(Exception):
    pass


def parse_one(raw, subject, scope_id, number):
    qtype = parse_type(raw)
    if qtype is None:
        raise Rejected("no type")
    stem = first_non_blank(raw, STEM_KEYS)
    if stem is None:
        raise Rejected("no stem")
    options = parse_options(raw, qtype)
    if not options:
        raise Rejected("no options")
    correct, how = parse_correct(raw, options, qtype)
    if not correct:
        raise Rejected("no correct answer")
    rid = raw_id(raw)
    qid = f"{scope_id}_{rid}" if rid is not None else f"{scope_id}_n{number}"
    explanation = first_non_blank(raw, EXPLANATION_KEYS)
    return {
        "id": qid, "raw_id": rid, "subject": subject, "type": qtype, "scope": scope_id,
        "number": number, "stem": stem, "options": options, "correct": correct,
        "explanation": explanation, "answer_by_position": how == "position",
    }


# --- payload ---------------------------------------------------------------------

LIST_KEYS = {
    "professional": ["professional_questions", "professionalQuestions"],
    "legal": ["legal_knowledge_questions", "legalKnowledgeQuestions", "legal_questions",
              "legalKnowledgeQuestion"],
    "generic": ["questions", "question_list", "items"],
}


def payload_maps(response):
    maps = [response]
    for key in ("data", "result", "payload"):
        if not absent(response, key):
            if isinstance(response[key], dict):
                maps.append(response[key])
            break
    return maps


def extract_lists(response):
    out = {name: [] for name in LIST_KEYS}
    seen = {name: set() for name in LIST_KEYS}
    for m in payload_maps(response):
        for name, keys in LIST_KEYS.items():
            incoming = []
            for k in keys:
                v = m.get(k)
                if isinstance(v, list) and v:
                    incoming = v
                    break
            for el in incoming:
                if not isinstance(el, dict):
                    continue
                rid = raw_id(el)
                if rid is not None:
                    if rid in seen[name]:
                        continue
                    seen[name].add(rid)
                out[name].append(el)
    return out


def partition(lists):
    seen = set()
    pro, legal = [], []

    def add(el, subject):
        rid = raw_id(el)
        if rid is not None:
            if rid in seen:
                return
            seen.add(rid)
        (legal if subject == "legal" else pro).append(el)

    for el in lists["legal"]:
        add(el, "legal")
    for el in lists["professional"]:
        add(el, infer_subject(el) or "professional")
    if not lists["legal"] and not lists["professional"]:
        for el in lists["generic"]:
            add(el, infer_subject(el) or "professional")
    return pro, legal


def dedupe_key(raw, subject):
    rid = raw_id(raw)
    if rid is not None:
        return f"{subject}|id|{rid}"
    text = first_non_blank(raw, STEM_KEYS[:5])
    if text is not None:
        return f"{subject}|text|{text}"
    return f"{subject}|obj|{id(raw)}"


# --- the checks -----------------------------------------------------------------

class Report:
    def __init__(self):
        self.problems = []

    def problem(self, text):
        self.problems.append(text)


def check_catalog(report):
    catalog = json.loads((HERE / "catalog.json").read_text(encoding="utf-8"))
    leaves = {}
    categories = catalog.get("forensic_categories")
    if not isinstance(categories, list) or not categories:
        report.problem("catalog: forensic_categories is not a non-empty array")
        return leaves, []
    subfield_count = 0
    order = []
    for category in categories:
        if not isinstance(category.get("name"), str) or not isinstance(category.get("subfields"), list):
            report.problem(f"catalog: category without name or subfields: {category!r:.80}")
            continue
        for subfield in category["subfields"]:
            subfield_count += 1
            if not isinstance(subfield.get("name"), str) or not isinstance(subfield.get("practice_scopes"), list):
                report.problem(f"catalog: subfield without name or practice_scopes in {category['name']}")
                continue
            for scope in subfield["practice_scopes"]:
                sid, name = scope.get("id"), scope.get("name")
                if not isinstance(sid, int) or isinstance(sid, bool) or not isinstance(name, str) or not name:
                    report.problem(f"catalog: practice scope needs an integer id and a name: {scope!r}")
                    continue
                if str(sid) in leaves:
                    report.problem(f"catalog: practice scope id {sid} used twice")
                leaves[str(sid)] = (name, subfield["name"], category["name"])
                order.append(str(sid))
    if leaves.get("16", (None, None))[:2] != ("人体损伤程度鉴定", "法医临床鉴定"):
        report.problem("catalog: scope 16 must be 人体损伤程度鉴定 under 法医临床鉴定")
    print(f"catalog: {len(categories)} categories, {subfield_count} subfields, {len(leaves)} practice scopes")
    return leaves, order


def check_question(report, scope, q, raw):
    where = f"scope {scope} question {q['raw_id'] or '(no id) ' + q['stem'][:20]}"
    n = len(q["correct"])
    if q["type"] in ("single", "judge") and n != 1:
        report.problem(f"{where}: {q['type']} with {n} correct options {q['correct']}")
    if q["type"] == "multiple" and n < 2:
        report.problem(f"{where}: multiple choice with only {q['correct']}")
    keys = [option_key(o) for o in q["options"]]
    if len(set(keys)) != len(keys):
        report.problem(f"{where}: option keys repeat {keys}")
    if q["raw_id"] is not None and q["raw_id"][:1] == "n":
        report.problem(f"{where}: a raw id starting with n is keyed by its stem")
    if q["type"] != "judge" and len(q["options"]) < 3:
        report.problem(f"{where}: choice question with fewer than three options")


def load_scope(report, path):
    try:
        response = json.loads(path.read_text(encoding="utf-8"))
    except ValueError as e:
        report.problem(f"{path.name}: not JSON ({e})")
        return None
    if not isinstance(response, dict):
        report.problem(f"{path.name}: not a JSON object")
        return None
    return response


def run_selection(report, scopes, responses, keys, number, strict):
    """Loads the scopes in order as one selection; returns parsed questions."""
    collected = []
    for scope in scopes:
        pro, legal = partition(extract_lists(responses[scope]))
        for default, raws in (("professional", pro), ("legal", legal)):
            for raw in raws:
                subject = infer_subject(raw) or default
                key = dedupe_key(raw, subject)
                if key in keys:
                    continue
                keys.add(key)
                try:
                    q = parse_one(raw, subject, scope, number)
                except Rejected as why:
                    if strict:
                        report.problem(f"scope {scope}: rejected ({why}): {json.dumps(raw, ensure_ascii=False)[:120]}")
                    continue
                number += 1
                q["raw"] = raw
                collected.append(q)
    seen, bank = set(), []
    for q in collected:
        prefix = q["scope"] + "_"
        rest = q["id"][len(prefix):] if q["id"].startswith(prefix) else ""
        key = (f"{q['subject']}|id|{rest}" if rest and not rest.startswith("n")
               else f"{q['subject']}|text|{q['stem']}")
        if key not in seen:
            seen.add(key)
            bank.append(q)
    return bank


TYPES = ["single", "multiple", "indefinite", "judge"]


def counts(questions):
    table = {s: {t: 0 for t in TYPES} for s in ("legal", "professional")}
    for q in questions:
        table[q["subject"]][q["type"]] += 1
    return table


def fmt_counts(table):
    parts = []
    for s in ("legal", "professional"):
        row = table[s]
        parts.append(f"{s} {sum(row.values())} (" + " ".join(f"{t[0]}{row[t]}" for t in TYPES) + ")")
    return "  ".join(parts)


def show(questions):
    for q in questions:
        mark = " [by position]" if q["answer_by_position"] else ""
        print(f"  #{q['number']} {q['id']} {q['subject']} {q['type']}{mark}: {q['stem']}")
        for o in q["options"]:
            print(f"      {'*' if o in q['correct'] else ' '} {o}")
        print(f"      解析: {q['explanation'] or '暂无解析'}")


def main(argv):
    report = Report()
    to_show = set(argv[argv.index("--show") + 1:]) if "--show" in argv else set()
    leaves, order = check_catalog(report)
    responses = {}
    for path in sorted((HERE / "scopes").glob("*.json")):
        if path.stem not in leaves:
            report.problem(f"{path.name}: no practice scope with this id in the catalog")
            continue
        response = load_scope(report, path)
        if response is not None:
            responses[path.stem] = response
    scopes = [s for s in order if s in responses]

    # Each scope alone: nothing may be rejected, every answer must fit its type.
    by_raw_id = {}
    total_alone = 0
    print("\nper scope (selected alone):")
    for scope in scopes:
        bank = run_selection(report, [scope], responses, set(), 1, strict=True)
        total_alone += len(bank)
        for q in bank:
            check_question(report, scope, q, q["raw"])
            if q["raw_id"] is not None:
                k = (q["subject"], q["raw_id"])
                prev = by_raw_id.setdefault(k, (scope, q["stem"]))
                if prev[1] != q["stem"]:
                    report.problem(f"raw id {q['raw_id']} ({q['subject']}) names different questions "
                                   f"in scopes {prev[0]} and {scope}")
        name = leaves[scope][0]
        print(f"  {scope:>3} {name}: {len(bank):>3}  {fmt_counts(counts(bank))}")
        if scope in to_show:
            show(bank)
    empty = [s for s in order if s not in responses]
    print(f"  without a file (empty bank): {', '.join(empty)}")

    # Every scope selected at once, in catalog order: cross-scope duplicates drop out.
    bank = run_selection(report, scopes, responses, set(), 1, strict=False)
    table = counts(bank)
    print(f"\nall {len(scopes)} scopes with files selected: {len(bank)} questions "
          f"({total_alone - len(bank)} cross-scope duplicates dropped)")
    print("  " + fmt_counts(table))
    for t in TYPES:
        print(f"  {t:<10} {table['legal'][t] + table['professional'][t]}")
    no_expl = sum(1 for q in bank if q["explanation"] is None)
    by_pos = sum(1 for q in bank if q["answer_by_position"])
    no_id = sum(1 for q in bank if q["raw_id"] is None)
    print(f"  without explanation: {no_expl}; without raw id: {no_id}; answer by position: {by_pos}")

    stems = {}
    for q in bank:
        k = (q["subject"], q["stem"])
        if k in stems:
            report.problem(f"stem repeated under different ids {stems[k]} and {q['id']}: {q['stem'][:30]}")
        stems[k] = q["id"]

    if report.problems:
        print(f"\n{len(report.problems)} problem(s):")
        for p in report.problems:
            print("  - " + p)
        return 1
    print("\nno problems")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
