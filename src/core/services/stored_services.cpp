/*
 * Runs the services' init() calls one after another, so an exception leaving one of them keeps
 * those after it from running.
 */
#include "services/stored_services.h"

#include "services/app_context.h"
#include "services/app_settings_service.h"
#include "services/practice_progress_service.h"
#include "services/question_flag_service.h"
#include "services/question_note_service.h"
#include "services/review_schedule_service.h"
#include "services/timed_exam_service.h"

namespace veyra {

void initStoredServices(AppContext& context) {
    context.service<AppSettingsService>().init();
    context.service<PracticeProgressService>().init();
    // Reads wrongBookEntries(), so the progress must be loaded first or the book's unscheduled
    // questions would be missed.
    context.service<ReviewScheduleService>().init();
    context.service<QuestionFlagService>().init();
    context.service<QuestionNoteService>().init();
    context.service<TimedExamService>().init();
}

} // namespace veyra
