#pragma once

#include "models/question_search_result.h"

#include <QAbstractListModel>

namespace veyra {

// The hits of a question search as rows of a list view: one row per hit, in result order. The
// view's delegate paints a row from the hit and the search words; screen readers read the
// subject, the type and the stem.
class SearchHitListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Shows `result` in place of the hits shown so far.
    void setResult(QuestionSearchResult result);
    const QuestionSearchResult& result() const { return _result; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QuestionSearchResult _result;
};

} // namespace veyra
