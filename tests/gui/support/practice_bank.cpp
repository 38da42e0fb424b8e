/*
 * Builds question banks with known answers as JSON and opens the window on the exam tab with them
 * loaded. The payload has to be on the server before the window starts, since the bank is fetched
 * during start-up. From there openExamTab() stores a session, opens the window and waits for the
 * bank to settle, after which the page accessors can be used.
 */
#include "support/practice_bank.h"

#include "mock_exam_app.h"
#include "pages/mock_training_page.h"
#include "pages/question_practice_page.h"
#include "services/question_bank_service.h"
#include "widgets/navigator.h"

#include <nlohmann/json.hpp>

namespace veyra::test {

namespace {

using Json = nlohmann::ordered_json;

// Options A to C are fixed; only the last can be replaced, which P6 uses for its wrapping text.
Json choice(const char* id, const char* type, const char* stem, const char* answer,
            const char* lastOption = "D. 丁项") {
    return Json{{"question_id", id},
                {"question_type", type},
                {"content", stem},
                {"options_list", Json::array({"A. 甲项", "B. 乙项", "C. 丙项", lastOption})},
                {"correct_answer", answer},
                {"analysis", std::string("解析：") + stem}};
}

// Unlike choice(), this writes no options_list, and the answer is a word, not a letter.
Json judge(const char* id, const char* stem, const char* answer) {
    return Json{{"question_id", id},
                {"question_type", "判断题"},
                {"content", stem},
                {"correct_answer", answer},
                {"analysis", std::string("解析：") + stem}};
}

Json professional() {
    return Json::array({
        choice("Q1", "单选题", "专业题一", "B"),
        choice("Q2", "单选题", "专业题二", "B"),
        choice("Q3", "单选题", "专业题三", "B"),
    });
}

} // namespace

nlohmann::ordered_json practiceScopePayload() {
    return Json{
        {"professional_questions", professional()},
        {"legal_knowledge_questions", Json::array({
                                          choice("P1", "单选题", "第一道单选题", "B"),
                                          choice("P2", "单选题", "第二道单选题", "A"),
                                          choice("P3", "单选题", "第三道单选题", "C"),
                                          choice("P4", "单选题", "第四道单选题", "D"),
                                          choice("P5", "多选题", "一道多选题", "ABC"),
                                          choice("P6", "不定项选择题", "一道不定项选择题", "A,D",
                    "D. 丁项：一段在窗口里恰好要折成两行的选项"),
                                          judge("P7", "一道判断题（对）", "正确"),
                                          judge("P8", "一道判断题（错）", "错误"),
                                      })},
    };
}

nlohmann::ordered_json professionalOnlyPayload() {
    return Json{{"professional_questions", professional()},
                {"legal_knowledge_questions", Json::array()}};
}

bool openExamTab(GuiApp& app, const QStringList& selection, const nlohmann::ordered_json& payload) {
    // Only scope 16 is replaced, so other selected scopes keep the sample data. The app must have
    // been created with a server.
    app.server()->writeDataFile(QStringLiteral("scopes/16.json"), payload);
    return openExamTab(app, selection);
}

bool openExamTab(GuiApp& app, const QStringList& selection) {
    app.storeSession(GuiApp::demoAccount, GuiApp::demoPassword, selection);
    if (!app.openWindow() || !app.waitForWidget(QStringLiteral("mockTrainingPage"))) {
        return false;
    }
    return GuiApp::waitFor([&] {
        const QuestionBankService& bank = QuestionBankService::instance();
        // The id check rules out a bank that is idle because loading has not begun; the visible
        // panel shows that the page has caught up with it.
        return sameIds(bank.loadedScopeIds(), selection) && !bank.isLoading() &&
               bank.inFlightReload() == std::nullopt &&
               app.find(QStringLiteral("practicePanel")) != nullptr;
    });
}

// Taken by value so that sorting leaves the callers' lists alone. Duplicates count: 16, 16 does
// not equal 16.
bool sameIds(QStringList a, QStringList b) {
    a.sort();
    b.sort();
    return a == b;
}

MockTrainingPage* examTab(GuiApp& app) {
    // Searches without the visibility test of GuiApp::find(), which would miss a covered tab. The
    // window must be open.
    return app.rootWidget()->findChild<MockTrainingPage*>(QStringLiteral("mockTrainingPage"));
}

QuestionPracticePage* practicePage(GuiApp& app) {
    // Null when the top page is of another type.
    return qobject_cast<QuestionPracticePage*>(app.app().navigator()->top());
}

} // namespace veyra::test
