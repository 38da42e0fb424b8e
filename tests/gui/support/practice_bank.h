#pragma once

#include "support/gui_app.h"

#include <QStringList>
#include <nlohmann/json_fwd.hpp>

namespace veyra {
class MockTrainingPage;
class QuestionPracticePage;
} // namespace veyra

namespace veyra::test {

// A bank for scope 16 whose answers the practice tests know. Legal (in sequential order, ids
// "16_P1" … "16_P8"): four single-choice questions with the correct keys B, A, C, D, a multiple
// one with A, B, C, an indefinite one with A and D (whose D just wraps in the window, and would
// not in a slightly wider one), and two judge questions, true then false.
// Professional: three single-choice questions "16_Q1" … "16_Q3", all B.
nlohmann::ordered_json practiceScopePayload();
// Only the three professional questions.
nlohmann::ordered_json professionalOnlyPayload();

// Replaces the sample's scope 16 with `payload` and opens the signed-in window on the exam tab
// with `selection`, the bank loaded. False when any step does not happen in time.
bool openExamTab(GuiApp& app, const QStringList& selection, const nlohmann::ordered_json& payload);
bool openExamTab(GuiApp& app, const QStringList& selection);

// The same ids in any order.
bool sameIds(QStringList a, QStringList b);

// The exam tab of the open window (also while a page covers it), and the practice page on top.
MockTrainingPage* examTab(GuiApp& app);
QuestionPracticePage* practicePage(GuiApp& app);

} // namespace veyra::test
