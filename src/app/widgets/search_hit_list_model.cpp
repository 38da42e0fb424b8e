/*
 * Holds a search result and serves it as flat rows, replacing it as a whole within a model reset.
 */
#include "widgets/search_hit_list_model.h"

namespace veyra {

void SearchHitListModel::setResult(QuestionSearchResult result) {
    beginResetModel();
    _result = std::move(result);
    endResetModel();
}

int SearchHitListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(_result.size());
}

QVariant SearchHitListModel::data(const QModelIndex& index, int role) const {
    // Keeps at() within the result; other roles get an empty value too.
    if (!index.isValid() || index.row() >= _result.size()) {
        return {};
    }
    const Question& hit = _result.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return hit.stem();
    case Qt::AccessibleTextRole:
        return trainingSubjectLabel(hit.subject()) + QStringLiteral("，") +
               questionTypeLabel(hit.type()) + QStringLiteral("，") + hit.stem();
    default:
        return {};
    }
}

} // namespace veyra
