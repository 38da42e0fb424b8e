/*
 * Stacks a glyph, a line of text and a button in the middle of whatever space it gets. The action
 * passed in is handed to the button's click signal, so the widget keeps no state of its own that
 * would need updating.
 */
#include "widgets/exam_setup_prompt.h"

#include "theme.h"
#include "widgets/buttons.h"
#include "widgets/icon_glyph.h"
#include "widgets/text_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace veyra {

ExamSetupPrompt::ExamSetupPrompt(std::function<void()> action, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("examSetupPrompt"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(new GlyphView(Glyph::checklist, 64, theme::rgb(theme::lightGrey)), 0,
                      Qt::AlignHCenter);
    layout->addSpacing(16);
    QLabel* text =
        centredText(QStringLiteral("请先设置考试范围"), theme::font(16), theme::black(0.54));
    text->setObjectName(QStringLiteral("examSetupText"));
    layout->addWidget(text);
    layout->addSpacing(24);
    auto* button = new FilledButton(QStringLiteral("设置考试范围"), theme::rgb(theme::accent));
    button->setObjectName(QStringLiteral("examSetupButton"));
    button->setFixedHeight(40);
    button->setCornerRadius(20);
    button->setLabelFont(theme::font(14, QFont::Medium));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Taken once, after the label has its final font: a later change of label or font would leave
    // this width as it is.
    button->setFixedWidth(button->sizeHint().width());
    connect(button, &QAbstractButton::clicked, this, std::move(action));
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

} // namespace veyra
