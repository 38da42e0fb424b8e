#pragma once

#include <QString>
#include <QStringList>

namespace veyra {

// One question as an export writes it: every text already in the form it is printed in, so that
// the writers need neither the bank nor the services and can run off the GUI thread.
struct ExportQuestion {
    // Its number in the export, from 1.
    int number = 0;
    QString subjectLabel;
    QString typeLabel;
    QString stem;
    // The option lines as shown ("A. …"); empty for a question without lines.
    QStringList options;
    // The correct options' letters joined ("AC").
    QString answerLetters;
    QString explanation;
    // The candidate's note; empty when there is none.
    QString note;
};

} // namespace veyra
