/*
 * Generates a whole question bank in memory from a question count and a seed: a catalogue of
 * scopes and one serialised answer per scope. The constructor's own random sequence decides the
 * scope sizes, the repeats and which questions are legal ones; a QuestionWriter with a sequence of
 * its own then decides the wording, field names and value forms of each question. The same count
 * and seed give the same bank, so adding, removing or reordering a single draw changes what
 * existing seeds produce. Lookups afterwards just return the stored text.
 */
#include "synthetic_bank.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string_view>
#include <vector>

namespace veyra::server {

namespace {

// splitmix64: small, fast and the same on every platform (the standard distributions are not).
class Random {
public:
    explicit Random(std::uint64_t seed) : _state(seed) {}

    // The state moves on by an odd constant and wraps modulo 2^64, so it passes through every
    // 64-bit value before repeating; the shifts and multiplications only scramble the returned
    // copy.
    std::uint64_t next() {
        std::uint64_t z = (_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31U);
    }
    // Gives 0 to bound - 1. The bound must not be 0, as the modulo would then be undefined.
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
    // percent(30) is true for the draws 0 to 29 and costs one draw whatever the outcome.
    bool percent(std::size_t chance) { return below(100) < chance; }
    // Each position is equally likely, so listing an entry twice doubles its chance; some key
    // tables below use this as a weight.
    template <typename Item, std::size_t Size>
    const Item& pick(const std::array<Item, Size>& items) {
        return items[below(Size)];
    }

private:
    std::uint64_t _state;
};

// The scopes become catalogue entries, with ids given in table order; the terms fill the stems and
// explanations of professional questions.
struct Subfield {
    const char* name;
    std::array<const char*, 4> scopes;
    std::array<const char*, 6> terms;
};

// A category owns a run of neighbouring entries in `subfields`, given by start and length.
struct Category {
    const char* name;
    std::size_t firstSubfield;
    std::size_t subfieldCount;
};

// The order is part of the result: a scope's id and payload shape both follow from its place here,
// so inserting a subfield shifts all later ones.
constexpr std::array<Subfield, 10> subfields{{
    {"法医病理鉴定",
     {"死亡原因鉴定", "死亡方式判断", "死亡时间推断", "致伤物推断"},
     {"尸体现象", "机械性窒息", "尸斑形成", "尸僵发展", "损伤时间推断", "病理组织学检验"}},
    {"法医临床鉴定",
     {"人体损伤程度鉴定", "人体残疾等级鉴定", "赔偿相关鉴定", "活体年龄鉴定"},
     {"损伤程度分级", "伤残等级评定", "视力障碍", "听力损失", "骨折愈合", "后续诊疗事项"}},
    {"法医精神病鉴定",
     {"精神状态鉴定", "刑事责任能力评定", "民事行为能力评定", "受审能力评定"},
     {"精神障碍诊断", "辨认能力", "控制能力", "诈病识别", "智能评估", "行为能力评定"}},
    {"法医物证鉴定",
     {"个体识别", "亲子关系鉴定", "亲缘关系鉴定", "生物检材种属鉴定"},
     {"短串联重复序列分型", "亲权指数计算", "检材提取", "污染防控", "混合斑分析", "线粒体检测"}},
    {"文书鉴定",
     {"笔迹鉴定", "印章印文鉴定", "印刷文件鉴定", "篡改文件鉴定"},
     {"笔迹特征", "书写动作", "印文形态", "墨迹成分", "打印机特征", "添改痕迹"}},
    {"痕迹鉴定",
     {"手印鉴定", "足迹鉴定", "工具痕迹鉴定", "车辆痕迹鉴定"},
     {"乳突纹线", "步法特征", "工具痕迹", "轮胎花纹", "整体分离", "比对检验"}},
    {"微量物证鉴定",
     {"油漆鉴定", "纤维鉴定", "玻璃鉴定", "射击残留物鉴定"},
     {"红外光谱检验", "油漆层次", "纤维形态", "玻璃折射率", "射击残留物", "显微观察"}},
    {"录音与图像鉴定",
     {"录音真实性鉴定", "图像真实性鉴定", "语音同一性鉴定", "人像同一性鉴定"},
     {"录音连续性", "剪辑痕迹", "图像篡改", "声纹特征", "人像比对", "视频帧分析"}},
    {"电子数据鉴定",
     {"电子数据存在性鉴定", "电子数据真实性鉴定", "软件功能鉴定", "数据恢复鉴定"},
     {"哈希值校验", "数据提取", "完整性校验", "删除数据恢复", "软件功能分析", "日志分析"}},
    {"环境损害鉴定",
     {"污染物性质鉴定", "地表水污染鉴定", "土壤污染鉴定", "生态系统损害鉴定"},
     {"污染物性质", "因果关系判定", "基线调查", "生态损害评估", "修复方案", "损害量化"}},
}};

// The runs 0-3, 4-6, 7-8 and 9 cover the ten subfields without gap or overlap. A new subfield
// needs its run adjusted here, or it gets questions but no catalogue entry.
constexpr std::array<Category, 4> categories{{
    {"法医类", 0, 4},
    {"物证类", 4, 3},
    {"声像资料类", 7, 2},
    {"环境损害类", 9, 1},
}};

// Must equal the length of Subfield::scopes, because catalogPayload computes positions with it
// while allScopes walks the array itself.
constexpr std::size_t scopesPerSubfield = 4;
// Ten subfields of four scopes give the ids 1001 to 1040.
constexpr int firstScopeId = 1001;

constexpr std::array<const char*, 8> laws{
    "《全国人民代表大会常务委员会关于司法鉴定管理问题的决定》",
    "《司法鉴定程序通则》",
    "《司法鉴定人登记管理办法》",
    "《司法鉴定机构登记管理办法》",
    "《中华人民共和国刑事诉讼法》",
    "《中华人民共和国民事诉讼法》",
    "《中华人民共和国行政诉讼法》",
    "《司法鉴定执业活动投诉处理办法》",
};

constexpr std::array<const char*, 12> legalTopics{
    "司法鉴定人回避",     "鉴定委托的受理",     "鉴定材料的保管", "鉴定时限的延长",
    "鉴定意见书的出具",   "鉴定人出庭作证",     "重新鉴定的条件", "补充鉴定的情形",
    "执业活动的监督管理", "鉴定人的权利和义务", "终止鉴定的情形", "鉴定档案的管理",
};

constexpr std::array<const char*, 6> professionalClaims{
    "应当在检验记录中如实记载", "可以仅凭委托方的陈述作出判断", "需要由两名以上鉴定人共同完成",
    "不需要保存原始检验数据",   "应当遵循相应的技术标准",       "可以由鉴定助理独立签署意见",
};

constexpr std::array<const char*, 6> legalClaims{
    "应当遵循回避制度",   "由司法行政机关负责监督管理", "可以由鉴定机构自行决定是否记录",
    "不受鉴定时限的限制", "应当依法出庭作证",           "可以口头出具鉴定意见",
};

// Option texts are a four-character part and a six-character part: all of one length, so no
// option text is part of another, and free of Latin letters and list punctuation, so that an
// answer given as an option's text names that option alone.
constexpr std::array<const char*, 16> optionHeads{
    "应当及时", "可以直接", "必须书面", "不得擅自", "经过审批", "依照规定", "由鉴定人", "由委托人",
    "在场见证", "事后补充", "同步记录", "统一编号", "逐项核对", "分别提取", "全程录像", "集体讨论",
};
constexpr std::array<const char*, 12> optionTails{
    "告知委托双方", "记录检验过程", "固定原始状态", "复核检验数据", "封存鉴定材料", "出具书面意见",
    "说明理由依据", "补充检验项目", "更换检验方法", "比对参考样本", "核实委托事项", "保存检材样本",
};

// "1" fills two of the eight places and so comes up a quarter of the time, which leaves enough
// cases for both its text and its number form in _judge.
constexpr std::array<const char*, 8> trueAnswers{"正确", "对", "√", "A", "yes", "true", "1", "1"};
constexpr std::array<const char*, 6> falseAnswers{"错误", "错", "×", "B", "no", "0"};

// A single question has one correct option, a multiple one two or three, an indefinite one between
// one and three; a judge question is answered true or false.
enum class Kind { single, multiple, indefinite, judge };

// Both pointers lead into static tables, so a Scope can be copied freely without owning anything.
struct Scope {
    int id;
    const char* name;
    const Subfield* subfield;
};

// `correct` holds zero-based positions in `texts`, without duplicates and in ascending order.
struct Choice {
    std::vector<std::string> texts;
    std::vector<std::size_t> correct;
};

// Position 0 gives "A"; with at most five options the highest letter in use is "E".
std::string letter(std::size_t position) {
    return std::string(1, static_cast<char>('A' + position));
}

std::string number(std::size_t value) {
    return std::to_string(value);
}

// Concatenation without `"text" + std::string`, which GCC 12 misreads at -O3 (-Wrestrict).
std::string join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) {
        text.append(part);
    }
    return text;
}

// Writes one raw question as an operator's bank would hold it. Each question draws from its
// own random sequence (bank seed and serial number), so a question can be written again
// identically where a later scope repeats it.
class QuestionWriter {
public:
    // The multiplier is odd, so different serials stay different modulo 2^64. The XOR and one
    // generator step keep them apart too, and the step scatters the starting states of
    // neighbouring serials.
    QuestionWriter(std::uint64_t bankSeed, std::size_t serial)
        : _random(Random(bankSeed ^ (serial * 0xD1B54A32D192ED03ULL)).next()) {}

    // Fills one question field by field, and the order of the calls is part of the format because
    // they share one random sequence. The correct letters come back from _judge or _choice so that
    // the explanation can name them.
    Json question(const Scope& scope, bool legal, std::size_t serial, bool inGenericList) {
        Json raw = Json::object();
        _id(raw, serial);
        const Kind kind = _kind();
        _type(raw, kind);
        static constexpr std::array<const char*, 5> stemKeys{"question_text", "question_text",
                                                             "content", "title", "stem"};
        // The right side of an assignment is evaluated first since C++17, so _stem takes its draws
        // before the key is picked.
        raw[_random.pick(stemKeys)] = _stem(scope, legal, kind, serial);
        _subject(raw, legal, inGenericList);
        const std::string answer = kind == Kind::judge ? _judge(raw) : _choice(raw, kind);
        _explanation(raw, scope, legal, answer);
        _statistics(raw);
        return raw;
    }

    // Whether the last question written can be read by the client.
    bool readable() const { return _readable; }

private:
    // Of 100 rolls, 45 give a numeric id, 20 a "Q" text, 15 a numeric pk, 12 an id as text, and
    // the last 8 no id at all. Serial 7 becomes 500007, "Q500007" or "500007".
    void _id(Json& raw, std::size_t serial) {
        const std::size_t form = _random.below(100);
        if (form < 45) {
            raw["id"] = 500000 + serial;
        } else if (form < 65) {
            raw["question_id"] = join({"Q", number(500000 + serial)});
        } else if (form < 80) {
            raw["pk"] = 500000 + serial;
        } else if (form < 92) {
            raw["id"] = number(500000 + serial);
        }
    }

    // The thresholds are cumulative: 50% single, 20% multiple, 10% indefinite, 20% judge.
    Kind _kind() {
        const std::size_t roll = _random.below(100);
        return roll < 50   ? Kind::single
               : roll < 70 ? Kind::multiple
               : roll < 80 ? Kind::indefinite
                           : Kind::judge;
    }

    // States the kind in one of several spellings. The numbers 1 to 4 follow the order of Kind;
    // single and judge questions also vary the key, while multiple and indefinite ones keep to
    // question_type.
    void _type(Json& raw, Kind kind) {
        switch (kind) {
        case Kind::single: {
            const std::size_t form = _random.below(6);
            if (form == 0) {
                raw["question_type"] = 1;
            } else if (form == 1) {
                raw["question_type"] = "single";
            } else if (form == 2) {
                raw["question_type"] = "单选题";
            } else if (form == 3) {
                raw["type"] = "radio";
            } else if (form == 4) {
                raw["q_type"] = "1";
            } else {
                // The vaguest form: "choice" does not tell single from multiple, so a reader has
                // to settle that by other means.
                raw["options_format"] = "choice";
            }
            return;
        }
        case Kind::multiple: {
            static constexpr std::array<const char*, 3> names{"multiple", "多选题", "multi_choice"};
            if (_random.percent(30)) {
                raw["question_type"] = 2;
            } else {
                raw["question_type"] = _random.pick(names);
            }
            return;
        }
        case Kind::indefinite: {
            // The last name also begins with the word for multiple choice, so a reader must look
            // for the indefinite part before it matches on that word.
            static constexpr std::array<const char*, 3> names{"indefinite", "不定项选择题",
                                                              "多选（不定项）"};
            if (_random.percent(30)) {
                raw["question_type"] = 3;
            } else {
                raw["question_type"] = _random.pick(names);
            }
            return;
        }
        case Kind::judge: {
            const std::size_t form = _random.below(5);
            if (form == 0) {
                raw["question_type"] = 4;
            } else if (form == 1) {
                raw["question_type"] = "judge";
            } else if (form == 2) {
                raw["question_type"] = "判断题";
            } else if (form == 3) {
                raw["type"] = "true_false";
            } else {
                raw["options_format"] = "judgment";
            }
            return;
        }
        }
    }

    // Law, topic and term are drawn for every question, used or not. The serial number goes into
    // each wording, so two different questions never share a stem even when all other parts agree.
    std::string _stem(const Scope& scope, bool legal, Kind kind, std::size_t serial) {
        const std::string n = number(serial);
        const std::string law = _random.pick(laws);
        const std::string topic = _random.pick(legalTopics);
        const std::string name = scope.name;
        const std::string term = _random.pick(scope.subfield->terms);
        std::string stem;
        // Legal stems leave out the scope's name, so they still read correctly when a later scope
        // repeats the question.
        if (legal) {
            switch (kind) {
            case Kind::single:
                stem = "根据" + law + "，关于" + topic + "的下列说法，正确的是（　）。（第" + n +
                       "题）";
                break;
            case Kind::multiple:
                stem = "依照" + law + "的规定，下列关于" + topic +
                       "的说法中，正确的有（　）。（第" + n + "题）";
                break;
            case Kind::indefinite:
                stem = "某司法鉴定机构在第" + n + "号委托中涉及" + topic + "问题。根据" + law +
                       "，下列说法正确的是（　）。";
                break;
            case Kind::judge:
                // Only judge questions make a claim inside the stem, which costs them one more
                // draw than the other kinds.
                stem =
                    "根据" + law + "，" + topic + _random.pick(legalClaims) + "。（第" + n + "题）";
                break;
            }
        } else {
            // Drawn for all four kinds, although indefinite questions have just one wording and
            // ignore it.
            const std::size_t form = _random.below(2);
            switch (kind) {
            case Kind::single:
                stem = form == 0 ? "在" + name + "中，关于" + term +
                                       "的下列说法，正确的是（　）。（第" + n + "题）"
                                 : "某司法鉴定机构受理第" + n + "号委托，委托事项为" + name +
                                       "。鉴定人在检验过程中需要处理" + term +
                                       "相关问题，下列做法中最恰当的是（　）。";
                break;
            case Kind::multiple:
                stem = form == 0 ? "关于" + name + "中" + term +
                                       "的检验，下列说法正确的有（　）。（第" + n + "题）"
                                 : "某鉴定人在办理第" + n + "号" + name + "案件时，需要重点关注" +
                                       term + "。下列各项中，属于其应当做到的有（　）。";
                break;
            case Kind::indefinite:
                stem = "根据" + name + "的相关技术规范，关于" + term +
                       "，下列说法正确的是（　）。（第" + n + "题）";
                break;
            case Kind::judge:
                stem = form == 0 ? "在" + name + "中，" + term + _random.pick(professionalClaims) +
                                       "。（第" + n + "题）"
                                 : "第" + n + "号委托涉及" + name + "，鉴定人认为" + term +
                                       _random.pick(professionalClaims) + "。";
                break;
            }
        }
        // Some banks pad their texts; the client trims them.
        const std::size_t padding = _random.below(100);
        // Rolls 0 and 1 put an ideographic space in front, 2 and 3 a line feed at the end, so 4%
        // of the stems are padded.
        if (padding < 2) {
            stem = "\u3000" + stem;
        } else if (padding < 4) {
            stem += "\n";
        }
        return stem;
    }

    // Says whether a question is legal or professional, as far as its list does not. A legal
    // question bound for a generic list is marked each time, in one of seven ways, because nothing
    // else there would show it.
    void _subject(Json& raw, bool legal, bool inGenericList) {
        if (legal) {
            if (inGenericList) {
                switch (_random.below(7)) {
                case 0:
                    raw["subject"] = "法律法规";
                    break;
                case 1:
                    raw["subject"] = 1;
                    break;
                case 2:
                    raw["question_subject"] = "legal";
                    break;
                case 3:
                    raw["module"] = "法律法规";
                    break;
                case 4:
                    raw["is_legal"] = true;
                    break;
                case 5:
                    raw["category"] = "法律法规";
                    break;
                default:
                    raw["exam_subject"] = "law";
                    break;
                }
            } else if (_random.percent(30)) {
                static constexpr std::array<const char*, 2> names{"法律法规", "legal"};
                raw["subject"] = _random.pick(names);
            }
            return;
        }
        // Professional questions may go unmarked even in a generic list: legal ones there carry a
        // marker, so a missing one means professional.
        if (_random.percent(inGenericList ? 60 : 40)) {
            switch (_random.below(5)) {
            case 0:
                raw["subject"] = "专业能力";
                break;
            case 1:
                raw["subject"] = 2;
                break;
            case 2:
                raw["module_type"] = "professional";
                break;
            case 3:
                raw["category"] = "专业能力";
                break;
            default:
                raw["knowledge_type"] = "professional";
                break;
            }
        }
    }

    // Draws four options (80%) or five, all different, and then the correct positions among them.
    Choice _options(Kind kind) {
        Choice choice;
        const std::size_t count = _random.percent(80) ? 4 : 5;
        std::vector<std::size_t> used;
        while (choice.texts.size() < count) {
            // One number stands for a head and a tail, 16 * 12 = 192 pairs. Pair 30 gives head 30
            // / 12 = 2 and tail 30 % 12 = 6. At most five are needed, so redrawing used pairs ends
            // quickly.
            const std::size_t pair = _random.below(optionHeads.size() * optionTails.size());
            if (std::find(used.begin(), used.end(), pair) != used.end()) {
                continue;
            }
            used.push_back(pair);
            choice.texts.push_back(std::string(optionHeads[pair / optionTails.size()]) +
                                   optionTails[pair % optionTails.size()]);
        }
        // At most three are correct out of at least four, so a wrong option is left in every
        // question and the loop below can always finish.
        const std::size_t correctCount = kind == Kind::single     ? 1
                                         : kind == Kind::multiple ? 2 + _random.below(2)
                                                                  : 1 + _random.below(3);
        while (choice.correct.size() < correctCount) {
            const std::size_t position = _random.below(count);
            if (std::find(choice.correct.begin(), choice.correct.end(), position) ==
                choice.correct.end()) {
                choice.correct.push_back(position);
            }
        }
        // Positions are drawn in random order; sorting makes the draws 2, 0 come out as "AC" and
        // not "CA".
        std::sort(choice.correct.begin(), choice.correct.end());
        return choice;
    }

    // Writes the same options in one of nine forms, drawn once per question: lists of objects or
    // strings (0 to 4 and 8), or one running text (5 to 7). Each branch fills either `list` or
    // `text`, and the block after the loop must store the one its form filled.
    void _writeOptions(Json& raw, const std::vector<std::string>& texts) {
        const std::size_t form = _random.below(9);
        Json list = Json::array();
        std::string text;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::string& option = texts[i];
            switch (form) {
            case 0:
                list.push_back({{"label", letter(i)}, {"text", option}});
                break;
            case 1:
                // Lower-case keys here, though the answer may name the same option by a capital
                // letter.
                list.push_back(
                    {{"key", std::string(1, static_cast<char>('a' + i))}, {"content", option}});
                break;
            // Both forms build the same lettered strings; form 4 is later stored as JSON text
            // instead of an array.
            case 2:
            case 4:
                // The mark after the letter alternates, giving "A. ", "B、", "C. ", so one list
                // mixes both styles.
                list.push_back(letter(i) + (i % 2 == 0 ? ". " : "、") + option);
                break;
            case 3:
                // No letter is written, so the answer's letters refer to the order of the list.
                list.push_back(option);
                break;
            case 5:
                text += join({i > 0 ? "\n" : "", letter(i), ". ", option});
                break;
            case 6:
                // A single space parts the options, so only the next letter and its dot show where
                // one ends. That works because the option texts hold no Latin letters.
                text += join({i > 0 ? " " : "", letter(i), ". ", option});
                break;
            case 7:
                text += join({i > 0 ? "\r\n" : "", letter(i), "．", option});
                break;
            default:
                list.push_back({{"label", letter(i)}, {"text", option}});
                break;
            }
        }
        if (form <= 3) {
            raw["options_list"] = list;
        } else if (form == 4) {
            // A string that itself contains a JSON array, which the reader has to parse a second
            // time.
            raw["options_list"] = list.dump();
        } else if (form <= 6) {
            raw["options_text"] = text;
        } else if (form == 7) {
            raw["options"] = text;
        } else {
            // Carries the same objects as form 0, but under another key.
            raw[_random.percent(50) ? "options" : "choices"] = list;
        }
    }

    // Returns the correct letters, for the explanation.
    std::string _choice(Json& raw, Kind kind) {
        const Choice choice = _options(kind);
        _writeOptions(raw, choice.texts);
        std::string letters;
        for (const std::size_t position : choice.correct) {
            letters += letter(position);
        }
        static constexpr std::array<const char*, 5> answerKeys{
            "correct_answer", "correct_answer", "answer", "standard_answer", "right_answer"};
        const char* key = _random.pick(answerKeys);
        // The percent draw happens for single questions only, as the first condition cuts it off
        // for the others. With option C correct, position 2 is written as the number 3.
        if (kind == Kind::single && _random.percent(1)) {
            // A bare position: no letter and no option text, so the client cannot read it.
            raw[key] = choice.correct.front() + 1;
            _readable = false;
            return letters;
        }
        // Single questions stop at form 4: with just one letter, form 5 would repeat form 0.
        const std::size_t form = _random.below(kind == Kind::single ? 5 : 7);
        // The separator is added only once something is in the string, so one answer gets none and
        // two get one between them.
        auto joined = [&](const char* separator, bool asText) {
            std::string answer;
            for (const std::size_t position : choice.correct) {
                answer += (answer.empty() ? "" : separator) +
                          (asText ? choice.texts[position] : letter(position));
            }
            return answer;
        };
        auto array = [&](bool asText) {
            Json answer = Json::array();
            for (const std::size_t position : choice.correct) {
                answer.push_back(asText ? choice.texts[position] : letter(position));
            }
            return answer;
        };
        // With options 0 and 2 correct, the forms give "AC", "A,C", an array of letters, the two
        // texts joined, "A，C" with a full-width comma, "A、C", and an array of texts.
        switch (form) {
        case 0:
            raw[key] = letters;
            break;
        case 1:
            // Adding 32 turns an ASCII capital into its small letter: 'B' is 66 and 'b' is 98.
            raw[key] = kind == Kind::single ? std::string(1, static_cast<char>(letters[0] + 32))
                                            : joined(",", false);
            break;
        case 2:
            raw[key] = array(false);
            break;
        case 3:
            raw[key] = joined("、", true);
            break;
        case 4:
            raw[key] = kind == Kind::single ? letters + "." : joined("，", false);
            break;
        case 5:
            raw[key] = joined("、", false);
            break;
        default:
            raw[key] = array(true);
            break;
        }
        return letters;
    }

    // Adds no options in one case of four, otherwise the true option first and the false one
    // second. That order is what makes "A" mean true and "B" false, both in the answer tables and
    // in the returned letter.
    std::string _judge(Json& raw) {
        switch (_random.below(4)) {
        case 0:
            break;
        case 1:
            raw["options_text"] = "正确\n错误";
            break;
        case 2:
            raw["options_list"] = Json::array({"正确", "错误"});
            break;
        default:
            raw["options_list"] =
                Json::array({{{"label", "A"}, {"text", "√"}}, {{"label", "B"}, {"text", "×"}}});
            break;
        }
        // Drawn independently of the claim in the stem, so the key is random and says nothing
        // about the law or the practice. The answer's wording ignores the option form too: "√" may
        // follow options written as words.
        const bool isTrue = _random.percent(50);
        const std::string answer = isTrue ? _random.pick(trueAnswers) : _random.pick(falseAnswers);
        static constexpr std::array<const char*, 3> answerKeys{"correct_answer", "answer",
                                                               "right_answer"};
        const char* key = _random.pick(answerKeys);
        // Half of the "1" and "0" answers become numbers. The draw is made only for those answers,
        // since the comparison comes first.
        if ((answer == "1" || answer == "0") && _random.percent(50)) {
            raw[key] = answer == "1" ? 1 : 0;
        } else if (answer == "true" && _random.percent(50)) {
            // There is no counterpart for false: its table has no such word, so a JSON false does
            // not occur.
            raw[key] = true;
        } else {
            raw[key] = answer;
        }
        return isTrue ? "A" : "B";
    }

    // Leaves the field out for one question in ten; otherwise the key is explanation (60%),
    // analysis (20%) or answer_analysis (10%). Law, topic and term are drawn anew and need not
    // match the stem's.
    void _explanation(Json& raw, const Scope& scope, bool legal, const std::string& letters) {
        const std::size_t form = _random.below(10);
        if (form == 9) {
            return;
        }
        const std::string basis = legal ? std::string("依据") + _random.pick(laws) + "的规定"
                                        : std::string("依据") + scope.name + "的相关技术规范";
        const std::string about =
            legal ? _random.pick(legalTopics) : _random.pick(scope.subfield->terms);
        const std::string text = "本题考查" + about + "的相关要求。" + basis +
                                 "，鉴定人应当客观、独立、公正地开展工作，正确答案为 " + letters +
                                 "。";
        raw[form < 6 ? "explanation" : form < 8 ? "analysis" : "answer_analysis"] = text;
    }

    // Difficulty from 1 to 5 is a number (50%), a text (15%) or called level (10%), and is missing
    // for the other 25%.
    void _statistics(Json& raw) {
        const std::size_t form = _random.below(100);
        if (form < 50) {
            raw["difficulty"] = 1 + _random.below(5);
        } else if (form < 65) {
            raw["difficulty"] = number(1 + _random.below(5));
        } else if (form < 75) {
            raw["level"] = 1 + _random.below(5);
        }
        if (_random.percent(30)) {
            const std::size_t attempts = _random.below(40);
            raw["personal_attempts"] = attempts;
            // With no attempts the rate is fixed at 0.0 and no draw is made; otherwise it lies
            // between 0.00 and 1.00 in steps of 0.01.
            raw["personal_correct_rate"] =
                attempts == 0 ? 0.0 : static_cast<double>(_random.below(101)) / 100.0;
            raw["global_attempts"] = number(100 + _random.below(5000));
            // Starting at 10 guarantees two digits, so the text runs from "0.10" to "0.99".
            raw["global_correct_rate"] = "0." + number(10 + _random.below(90));
        }
    }

    Random _random;
    bool _readable = true;
};

std::vector<Scope> allScopes() {
    std::vector<Scope> scopes;
    int id = firstScopeId;
    // Iterates by reference because the address is stored: a copy would leave each Scope pointing
    // at a dead loop variable.
    for (const Subfield& subfield : subfields) {
        for (const char* name : subfield.scopes) {
            scopes.push_back({id++, name, &subfield});
        }
    }
    return scopes;
}

// Nests scopes in subfields in categories. It relies on the order allScopes produces, where a
// scope's position is its subfield's index times four plus its place there.
Json catalogPayload(const std::vector<Scope>& scopes) {
    Json categoryList = Json::array();
    for (std::size_t c = 0; c < categories.size(); ++c) {
        const Category& category = categories[c];
        Json subfieldList = Json::array();
        for (std::size_t s = 0; s < category.subfieldCount; ++s) {
            const std::size_t index = category.firstSubfield + s;
            Json scopeList = Json::array();
            for (std::size_t p = 0; p < scopesPerSubfield; ++p) {
                // For the second category's third subfield, index is 4 + 2 = 6, so its last scope
                // is scopes[6 * 4 + 3] = scopes[27] with id 1028.
                const Scope& scope = scopes[index * scopesPerSubfield + p];
                // Some operators send ids as text; the client reads both.
                Json id = scope.id % 7 == 0 ? Json(std::to_string(scope.id)) : Json(scope.id);
                // nlohmann::json turns a braced list into an object when each element is a pair
                // that starts with a string. The count is 0 for every scope, as the catalogue is
                // built before the sizes are known.
                scopeList.push_back({{"id", id}, {"name", scope.name}, {"question_count", 0}});
            }
            // The category number sits in the hundreds: the third subfield of category 2 gets 100
            // * 2 + 3 = 203.
            subfieldList.push_back({{"id", 100 * (c + 1) + s + 1},
                                    {"name", subfields[index].name},
                                    {"practice_scopes", scopeList}});
        }
        categoryList.push_back(
            {{"id", c + 1}, {"name", category.name}, {"subfields", subfieldList}});
    }
    return {{"forensic_categories", categoryList}};
}

// Question counts per scope: uneven, summing to `total`.
std::vector<std::size_t> scopeSizes(std::size_t total, std::size_t scopeCount, Random& random) {
    std::vector<std::size_t> weights(scopeCount);
    for (auto& weight : weights) {
        // Weights run from 50 to 150, so no scope gets more than about three times another's
        // share, and the sum below cannot be 0.
        weight = 50 + random.below(101);
    }
    const std::size_t weightSum = std::accumulate(weights.begin(), weights.end(), std::size_t{0});
    std::vector<std::size_t> sizes(scopeCount);
    std::size_t assigned = 0;
    for (std::size_t i = 0; i < scopeCount; ++i) {
        // Rounds down. A total of 10 with weights 50, 100 and 150 gives 1, 3 and 5, which is 9.
        sizes[i] = total * weights[i] / weightSum;
        assigned += sizes[i];
    }
    // Hands out what rounding left, one each from the first scope on; the example ends as 2, 3 and
    // 5. Each scope loses less than one question to rounding, so one pass is enough.
    for (std::size_t i = 0; assigned < total; i = (i + 1) % scopeCount, ++assigned) {
        ++sizes[i];
    }
    return sizes;
}

// A scope fills either `mixed` or the other two, depending on usesGenericList; the unused lists
// stay empty arrays.
struct ScopeQuestions {
    Json professional = Json::array();
    Json legal = Json::array();
    Json mixed = Json::array();
};

// The success answer of a scope in one of six payload shapes, chosen by the scope's position.
Json scopePayload(const Scope& scope, std::size_t position, ScopeQuestions questions) {
    Json payload = {
        {"authorized", true}, {"code", 0}, {"scope_id", scope.id}, {"scope_name", scope.name}};
    switch (position % 6) {
    case 0:
        payload["professional_questions"] = std::move(questions.professional);
        payload["legal_knowledge_questions"] = std::move(questions.legal);
        break;
    case 1:
        payload["msg"] = "success";
        payload["data"] = {{"professionalQuestions", std::move(questions.professional)},
                           {"legalKnowledgeQuestions", std::move(questions.legal)}};
        break;
    case 2:
        // The size is read before the move because the elements of a braced list are evaluated
        // from left to right.
        payload["result"] = {{"total", questions.mixed.size()},
                             {"questions", std::move(questions.mixed)}};
        break;
    case 3:
        // An empty list at the top while the questions sit deeper: a reader must not take the
        // first list it finds as the whole answer.
        payload["professional_questions"] = Json::array();
        payload["payload"] = {{"question_list", std::move(questions.mixed)}};
        break;
    case 4:
        // The two lists sit at different depths, so finding one of them does not mean the search
        // is over.
        payload["professional_questions"] = std::move(questions.professional);
        payload["data"] = {{"legal_questions", std::move(questions.legal)}};
        break;
    default:
        // Has to come before the move, which takes the questions out of `mixed`.
        payload["count"] = questions.mixed.size();
        payload["items"] = std::move(questions.mixed);
        break;
    }
    return payload;
}

// A legal question taken over from a scope with a legal list names its subject itself once it
// sits in a generic list, so that it stays the same (duplicate) legal question.
void keepLegalInGenericList(Json& raw) {
    // These are the keys _subject uses for legal questions in a generic list, and both places must
    // change together. Testing for the key is enough, as a legal question never carries a
    // professional marker.
    static constexpr std::array<const char*, 6> markers{
        "subject", "question_subject", "module", "is_legal", "category", "exam_subject"};
    for (const char* marker : markers) {
        if (raw.contains(marker)) {
            return;
        }
    }
    raw["subject"] = "法律法规";
}

// Must name exactly the shapes for which scopePayload reads `mixed`; otherwise the questions would
// be collected in a list that is never sent.
bool usesGenericList(std::size_t position) {
    const std::size_t shape = position % 6;
    return shape == 2 || shape == 3 || shape == 5;
}

} // namespace

// Builds everything up front. questionCount is the number of questions delivered, repeats
// included, so the number of different questions is usually a little lower.
SyntheticBank::SyntheticBank(std::size_t questionCount, std::uint64_t seed) {
    const auto scopes = allScopes();
    _catalog = successBody("valid", catalogPayload(scopes));
    Random random(seed);
    const auto sizes = scopeSizes(questionCount, scopes.size(), random);
    // Holds just what is needed to write a question again. `scope` and `inGenericList` are those
    // of the first delivery, not of the scope that repeats it.
    struct Written {
        const Scope* scope;
        std::size_t serial;
        bool legal;
        bool inGenericList;
    };
    std::size_t serial = 0;
    // The entries of the scope directly before this one, the source of repeats. They include
    // repeats themselves, so a question can travel through several scopes in a row.
    std::vector<Written> previous;
    for (std::size_t position = 0; position < scopes.size(); ++position) {
        const Scope& scope = scopes[position];
        const bool generic = usesGenericList(position);
        ScopeQuestions questions;
        std::vector<Written> current;
        for (std::size_t i = 0; i < sizes[position]; ++i) {
            Written entry{&scope, 0, false, generic};
            // The empty check guards below(0) for the first scope and after a scope of size 0.
            // About 4% of later questions are repeats, and the same one can be drawn twice for one
            // scope.
            const bool repeat = !previous.empty() && random.percent(4);
            if (repeat) {
                entry = previous[random.below(previous.size())];
            } else {
                // Serials start at 1 and advance for new questions only, so a repeat keeps its old
                // number.
                entry.serial = ++serial;
                entry.legal = random.percent(35);
            }
            QuestionWriter writer(seed, entry.serial);
            // Takes all arguments from the entry. Passing the current scope's `generic` for a
            // repeat would change the draws in _subject, and with them the options and answer that
            // follow.
            Json question =
                writer.question(*entry.scope, entry.legal, entry.serial, entry.inGenericList);
            // A repeat is the same question as its first delivery, which counted it already.
            if (!repeat && writer.readable()) {
                ++_readableQuestions;
            }
            if (generic && entry.legal) {
                keepLegalInGenericList(question);
            }
            // The list depends on the scope receiving the question, unlike the wording, which
            // depends on where it first appeared.
            Json& list = generic       ? questions.mixed
                         : entry.legal ? questions.legal
                                       : questions.professional;
            list.push_back(std::move(question));
            current.push_back(entry);
        }
        // Keyed by the id as text, so a scope is found the same way whether the catalogue sent its
        // id as number or text. A scope without questions still gets an entry.
        _scopes.emplace(std::to_string(scope.id),
                        scopePayload(scope, position, std::move(questions)).dump());
        previous = std::move(current);
    }
}

// Returns a copy of the stored body, or no value for an id that is not in the catalogue.
std::optional<std::string> SyntheticBank::scopeSuccessBody(const std::string& scopeId) const {
    if (const auto found = _scopes.find(scopeId); found != _scopes.end()) {
        return found->second;
    }
    return std::nullopt;
}

} // namespace veyra::server
