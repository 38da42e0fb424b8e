#pragma once

#include "services/review_schedule_service.h"
#include "widgets/page.h"

#include <optional>

class QLabel;

namespace veyra {

// "今日复习已完成": shown when nothing of the active subject is due for review today, with the day
// the next questions are due and how many, or that none are waiting. Rebuilt from the schedule,
// the bank and the active subject whenever they change.
class ReviewDonePage : public Page {
    Q_OBJECT

public:
    explicit ReviewDonePage(QWidget* parent = nullptr);

    // "下次复习：1月6日（3 题）", or "暂无待复习的错题" when nothing is scheduled.
    static QString nextReviewText(const std::optional<ReviewScheduleService::NextDue>& next);

private:
    void _rebuild();
    void _close();

    QLabel* _next = nullptr;
};

} // namespace veyra
