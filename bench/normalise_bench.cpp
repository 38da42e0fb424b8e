// Throughput of question normalisation against plain JSON parsing of the same bytes.
//
// A deterministic list of 100,000 raw questions in every shape the server uses is serialised
// once. Three measurements: parsing the bytes alone, parsing plus normalising, and normalising an
// already parsed document. The figure that matters is the ratio normalise-only / parse-only,
// printed at the end, since absolute times depend on the machine. The generator counts the
// questions the normaliser must accept; a run that accepts another number is marked failed, and
// the program then exits with 1.

#include "data/question_from_json.h"
#include "support/error_counting_reporter.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <map>
#include <nlohmann/json.hpp>
#include <random>

using veyra::Json;

namespace {

constexpr int questionCount = 100000;

class Generator {
public:
    std::string chinese(int minLength, int maxLength) {
        static const std::u32string pool =
            U"的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同"
            U"工也能下过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理"
            U"起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义"
            U"事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结"
            U"解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设"
            U"鉴定司损伤残程度标准医临床病理毒物痕迹文书声像资料环境精神";
        const int length = range(minLength, maxLength);
        std::u32string text;
        for (int i = 0; i < length; ++i) {
            text.push_back(pool[static_cast<size_t>(range(0, static_cast<int>(pool.size()) - 1))]);
            if (i > 0 && i % 17 == 0) {
                text.push_back(U'，');
            }
        }
        return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())).toStdString();
    }

    int range(int low, int high) {
        return low + static_cast<int>(_engine() % static_cast<unsigned>(high - low + 1));
    }

    // The questions generated so far that the normaliser must accept.
    int valid = 0;

private:
    std::mt19937 _engine{20240611};
};

std::string letter(int index) {
    return std::string(1, static_cast<char>('A' + index));
}

// Appends rather than chaining operator+, which trips a false -Wrestrict warning of GCC 12.
std::string concat(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) {
        text.append(part);
    }
    return text;
}

void addIdentity(Json& q, Generator& g, int i) {
    switch (i % 4) {
    case 0:
        q["question_id"] = 100000 + i;
        break;
    case 1:
        q["id"] = concat({"q", std::to_string(i)});
        break;
    case 2:
        q["pk"] = std::to_string(i);
        break;
    default:
        break; // no raw id
    }
    switch (g.range(0, 5)) {
    case 0:
        q["subject"] = "法律法规";
        break;
    case 1:
        q["subject"] = "专业能力";
        break;
    case 2:
        q["category"] = g.range(1, 2);
        break;
    case 3:
        q["is_law"] = "yes";
        break;
    case 4:
        q["module"] = "professional";
        break;
    default:
        break;
    }
}

void addStatistics(Json& q, Generator& g) {
    q["explanation"] = g.chinese(40, 160);
    q["difficulty"] = g.range(0, 1) ? Json(g.range(1, 5)) : Json(std::to_string(g.range(1, 5)));
    q["personal_attempts"] = g.range(0, 20);
    q["personal_correct_rate"] = g.range(0, 100) / 100.0;
    q["global_attempts"] = std::to_string(g.range(0, 5000));
    q["global_correct_rate"] = g.range(0, 100) / 100.0;
}

Json choiceOptions(Generator& g, int shape, int count, std::vector<std::string>& texts) {
    for (int k = 0; k < count; ++k) {
        texts.push_back(g.chinese(4, 24));
    }
    switch (shape) {
    case 0: { // structured objects
        Json list = Json::array();
        for (int k = 0; k < count; ++k) {
            list.push_back({{"label", letter(k)}, {"text", texts[static_cast<size_t>(k)]}});
        }
        return {{"options_list", list}};
    }
    case 1: { // structured texts, some carrying their letter
        Json list = Json::array();
        for (int k = 0; k < count; ++k) {
            list.push_back(k % 2 ? concat({letter(k), "、", texts[static_cast<size_t>(k)]})
                                 : texts[static_cast<size_t>(k)]);
        }
        return {{"options_list", list}};
    }
    case 2: { // structured list as JSON text
        Json list = Json::array();
        for (int k = 0; k < count; ++k) {
            list.push_back({{"key", letter(k)}, {"content", texts[static_cast<size_t>(k)]}});
        }
        return {{"options_list", list.dump()}};
    }
    case 3: { // free text, one option per line
        std::string text;
        for (int k = 0; k < count; ++k) {
            text += concat({letter(k), ".", texts[static_cast<size_t>(k)], "\n"});
        }
        return {{"options_text", text}};
    }
    case 4: { // free text, inline options
        std::string text;
        for (int k = 0; k < count; ++k) {
            text += concat({k ? " " : "", letter(k), ". ", texts[static_cast<size_t>(k)]});
        }
        return {{"options", text}};
    }
    default: { // legacy list
        Json list = Json::array();
        for (int k = 0; k < count; ++k) {
            list.push_back(concat({letter(k), ". ", texts[static_cast<size_t>(k)]}));
        }
        return {{"choices", list}};
    }
    }
}

Json choiceQuestion(Generator& g, int i) {
    Json q = Json::object();
    addIdentity(q, g, i);
    const int kind = g.range(0, 2);
    const Json types[3][3] = {
        {1, "single", "单选题"}, {2, "multiple", "多选题"}, {3, "indefinite", "不定项选择题"}};
    q[g.range(0, 3) ? "question_type" : "type"] = types[kind][g.range(0, 2)];
    q["question_text"] = concat({g.chinese(30, 120), "？"});
    std::vector<std::string> texts;
    const int count = g.range(4, 5);
    const Json options = choiceOptions(g, g.range(0, 5), count, texts);
    for (const auto& [key, value] : options.items()) {
        q[key] = value;
    }
    const int first = g.range(0, count - 1);
    const int second = (first + 1 + g.range(0, count - 2)) % count;
    switch (kind == 0 ? g.range(0, 1) : g.range(2, 4)) {
    case 0:
        q["correct_answer"] = letter(first);
        break;
    case 1: // the option's text
        q["answer"] = texts[static_cast<size_t>(first)];
        break;
    case 2:
        q["correct_answer"] =
            concat({letter(std::min(first, second)), ",", letter(std::max(first, second))});
        break;
    case 3:
        q["answers"] = Json::array({letter(first), letter(second)});
        break;
    default:
        q["correct_answer"] =
            concat({letter(std::min(first, second)), letter(std::max(first, second))});
        break;
    }
    addStatistics(q, g);
    ++g.valid;
    return q;
}

Json judgeQuestion(Generator& g, int i) {
    Json q = Json::object();
    addIdentity(q, g, i);
    q["content"] = concat({g.chinese(20, 90), "。"});
    const int shape = g.range(0, 3);
    switch (shape) {
    case 0: // default options
        q["options_format"] = "judgment";
        break;
    case 1:
        q["question_type"] = 4;
        q["options_text"] = "正确\n错误";
        break;
    case 2:
        q["question_type"] = "判断题";
        q["options_list"] = Json::array({"A. √", "B. ×"});
        break;
    default: // answers found by position
        q["question_type"] = "judge";
        q["options_list"] =
            Json::array({{{"label", "C"}, {"text", "对"}}, {{"label", "D"}, {"text", "错"}}});
        break;
    }
    const Json answers[] = {"正确", "错误", "对", "错", 1, 0, "true", "√", "×"};
    const int answer = g.range(0, 8);
    q["correct_answer"] = answers[answer];
    // Every answer names an option of the other shapes. Options labelled C and D answer to their
    // texts (错误 contains 错) and to the position 1, but not to the true and false marks, whose
    // keys are ✓ or A and ✕ or B: such a question has no correct option and is refused.
    const bool labelledCD = shape == 3;
    if (!labelledCD || (answer >= 1 && answer <= 4)) {
        ++g.valid;
    }
    addStatistics(q, g);
    return q;
}

struct Input {
    std::string bytes;
    int validQuestions = 0;
};

const Input& input() {
    static const Input generated = [] {
        Generator g;
        Json list = Json::array();
        for (int i = 0; i < questionCount; ++i) {
            list.push_back(i % 4 == 3 ? judgeQuestion(g, i) : choiceQuestion(g, i));
        }
        return Input{list.dump(), g.valid};
    }();
    return generated;
}

const std::string& serialisedList() {
    return input().bytes;
}

void setCounters(benchmark::State& state, qsizetype accepted) {
    state.SetItemsProcessed(state.iterations() * questionCount);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(serialisedList().size()));
    state.counters["accepted"] = static_cast<double>(accepted);
}

// A normaliser that drops valid questions (or keeps invalid ones) would measure something else:
// such a run does not count.
void requireEveryValidQuestion(benchmark::State& state, qsizetype accepted) {
    if (accepted != input().validQuestions) {
        state.SkipWithError(("the normaliser accepted " + std::to_string(accepted) +
                             " questions of an input holding " +
                             std::to_string(input().validQuestions) + " valid ones")
                                .c_str());
    }
}

void BM_ParseOnly(benchmark::State& state) {
    const std::string& bytes = serialisedList();
    for (auto _ : state) {
        Json document = Json::parse(bytes);
        benchmark::DoNotOptimize(document);
    }
    setCounters(state, 0);
}

void BM_ParseAndNormalise(benchmark::State& state) {
    const std::string& bytes = serialisedList();
    qsizetype accepted = 0;
    for (auto _ : state) {
        const Json document = Json::parse(bytes);
        const auto questions = veyra::parseQuestionsFromApiList(
            document, QStringLiteral("16"), 1, veyra::TrainingSubject::professional);
        accepted = questions.size();
        benchmark::DoNotOptimize(questions);
    }
    setCounters(state, accepted);
    requireEveryValidQuestion(state, accepted);
}

void BM_NormaliseOnly(benchmark::State& state) {
    const Json document = Json::parse(serialisedList());
    qsizetype accepted = 0;
    for (auto _ : state) {
        const auto questions = veyra::parseQuestionsFromApiList(
            document, QStringLiteral("16"), 1, veyra::TrainingSubject::professional);
        accepted = questions.size();
        benchmark::DoNotOptimize(questions);
    }
    setCounters(state, accepted);
    requireEveryValidQuestion(state, accepted);
}

BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndNormalise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormaliseOnly)->Unit(benchmark::kMillisecond);

// Prints the usual table, then the normalising cost relative to parsing measured in this run.
class RatioReporter : public veyra::bench::ErrorCountingReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ErrorCountingReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                // CPU time: these machines are shared, and waiting for a core is not our cost.
                _seconds[run.benchmark_name()] =
                    run.cpu_accumulated_time / static_cast<double>(run.iterations);
            }
        }
    }

    void Finalize() override {
        ErrorCountingReporter::Finalize();
        const double parse = _seconds["BM_ParseOnly"];
        const double both = _seconds["BM_ParseAndNormalise"];
        const double normalise = _seconds["BM_NormaliseOnly"];
        if (errors() > 0 || parse <= 0 || both <= 0 || normalise <= 0) {
            return;
        }
        std::printf("\n%d questions, %zu bytes of JSON; CPU time per pass\n", questionCount,
                    serialisedList().size());
        std::printf("parse only            %8.1f ms  %10.0f questions/s\n", parse * 1e3,
                    questionCount / parse);
        std::printf("normalise only        %8.1f ms  %10.0f questions/s\n", normalise * 1e3,
                    questionCount / normalise);
        std::printf("parse + normalise     %8.1f ms  %10.0f questions/s\n", both * 1e3,
                    questionCount / both);
        std::printf("normalise / parse     %8.2f  (measured on a parsed document)\n",
                    normalise / parse);
        std::printf("(both - parse) / parse %7.2f  (difference of the two runs)\n",
                    (both - parse) / parse);
    }

private:
    std::map<std::string, double> _seconds;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    serialisedList();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.errors() == 0 ? 0 : 1;
}
