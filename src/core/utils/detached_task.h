#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace veyra {

// Lets `task` run on without anybody waiting for it. A failure it ends with goes to the log
// under `label` instead of vanishing with the task.
void startDetached(QCoro::Task<> task, const QString& label);

} // namespace veyra
