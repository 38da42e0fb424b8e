#pragma once

namespace veyra {

class AppContext;

// Reads everything the candidate's services keep in the store, in the order they depend on one
// another: the settings, the practice progress, the review schedule (it schedules the book's
// questions that have none), flags, notes and timed exams. At start-up, and again after a backup
// import has replaced what they read. No notification.
void initStoredServices(AppContext& context);

} // namespace veyra
