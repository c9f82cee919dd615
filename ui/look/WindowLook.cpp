/*
 * Gives window controls their look: greyed text readable on light backgrounds, a port field sized
 * for a long device name that shows its whole text as a tool tip, and tool buttons with bold black
 * captions and icons. UseToolButtonLook ends by calling UseReadableDisabledText, so the grey for
 * disabled captions is added to the same palette that already holds the black for usable ones.
 */
#include "ui/look/WindowLook.h"

#include "ui/look/ToolIcons.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include <limits>

void UseReadableDisabledText(QWidget* widget)
{
    QPalette p = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, kReadableDisabledText);
    widget->setPalette(p);
}

void SetUpPortField(QComboBox* field)
{
    // The longest port name of this platform's usual kind, with the combo's frame and arrow around it.
    const QString longName = QStringLiteral("/dev/ttyUSB0");
    QStyleOptionComboBox option;
    option.initFrom(field);
    option.editable = true;
    const QSize text(field->fontMetrics().horizontalAdvance(longName), field->fontMetrics().height());
    // Room for the text cursor after the last character.
    constexpr int kCursor = 2;
    // The style adds the combo's frame, arrow and margins around the bare text size.
    const QSize whole = field->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, field);
    field->setMinimumWidth(whole.width() + kCursor);

    field->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    QObject::connect(field, &QComboBox::editTextChanged, field, &QWidget::setToolTip);
    // The signal fires only on later edits, so the tip for the text already there is set here.
    field->setToolTip(field->currentText());
}

void UseToolButtonLook(QToolButton* button)
{
    // Starts from the window's font, so the caption keeps the window's family and size.
    QFont bold = button->window()->font();
    bold.setBold(true);
    button->setFont(bold);
    QPalette p = button->palette();
    // Black captions while usable.
    p.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
    button->setPalette(p);
    button->setIcon(ToolButtonIcon(button->objectName()));
    UseReadableDisabledText(button);
}
