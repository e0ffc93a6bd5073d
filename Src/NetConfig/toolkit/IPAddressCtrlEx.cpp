#include "toolkit/IPAddressCtrlEx.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

constexpr int kMaxFieldValue = 255;

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool IsDigits(const QString& text)
{
    for (QChar c : text)
        if (!IsAsciiDigit(c))
            return false;
    return true;
}

// The value of a text of digits, saturating above the largest field value.
int FieldValue(const QString& text)
{
    int value = 0;
    for (QChar c : text) {
        value = value * 10 + (c.unicode() - u'0');
        if (value > kMaxFieldValue)
            return kMaxFieldValue + 1;
    }
    return value;
}

// Four groups of one to three digits joined by dots, with blanks around the whole.
const QRegularExpression& DottedAddress()
{
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    return pattern;
}

// A label's text without its mnemonic marker ("&&" stands for "&") and its closing colon.
QString NameFromLabel(const QString& labelText)
{
    QString name;
    for (qsizetype i = 0; i < labelText.size(); ++i) {
        if (labelText[i] == u'&' && i + 1 < labelText.size())
            ++i;
        name += labelText[i];
    }
    name = name.trimmed();
    while (name.endsWith(u':') || name.endsWith(u'\uFF1A'))  // colon, full-width colon
        name = name.chopped(1).trimmed();
    return name;
}

}  // namespace

CIPAddressCtrlEx::CIPAddressCtrlEx(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    auto* validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    for (int i = 0; i < kFieldCount; ++i) {
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setBackgroundRole(QPalette::Base);
            layout->addWidget(dot);
        }
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("field%1").arg(i));
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setMaxLength(kFieldDigits);
        field->setValidator(validator);
        // Digits come as keys: an input method would commit full-width digits, which no
        // field takes.
        field->setAttribute(Qt::WA_InputMethodEnabled, false);
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        // One tab stop for the whole control, as the system's controls have it: the later
        // fields are reached by typing, clicking or the arrow keys.
        field->setFocusPolicy(i == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this, [this, i] { OnFieldEdited(i); });
        connect(field, &QLineEdit::textChanged, this, &CIPAddressCtrlEx::addressChanged);
        connect(field, &QLineEdit::customContextMenuRequested, this,
                [this, i](const QPoint& position) { ShowContextMenu(i, position); });
        layout->addWidget(field);
        m_fields[i] = field;
    }
    setFocusProxy(m_fields[0]);
    UpdateFieldWidths();
    SetAccessibleBaseName(QString());
}

bool CIPAddressCtrlEx::IsValid() const
{
    for (const QLineEdit* field : m_fields) {
        const QString text = field->text();
        if (!IsDigits(text) || FieldValue(text) > kMaxFieldValue)
            return false;
    }
    return true;
}

int CIPAddressCtrlEx::GetAddress(uint8_t& field0, uint8_t& field1, uint8_t& field2, uint8_t& field3) const
{
    uint8_t* const out[kFieldCount] = {&field0, &field1, &field2, &field3};
    for (uint8_t* byte : out)
        *byte = 0;
    if (!IsValid())
        return 0;
    int filled = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        const QString text = m_fields[i]->text();
        if (text.isEmpty())
            continue;
        *out[i] = uint8_t(FieldValue(text));
        ++filled;
    }
    return filled;
}

int CIPAddressCtrlEx::GetAddress(uint32_t& address) const
{
    uint8_t b[kFieldCount];
    const int filled = GetAddress(b[0], b[1], b[2], b[3]);
    address = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
    return filled;
}

void CIPAddressCtrlEx::SetAddress(uint8_t field0, uint8_t field1, uint8_t field2, uint8_t field3)
{
    const uint8_t values[kFieldCount] = {field0, field1, field2, field3};
    for (int i = 0; i < kFieldCount; ++i)
        m_fields[i]->setText(QString::number(values[i]));
}

void CIPAddressCtrlEx::SetAddress(uint32_t address)
{
    SetAddress(uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address));
}

void CIPAddressCtrlEx::ClearAddress()
{
    for (QLineEdit* field : m_fields)
        field->clear();
}

bool CIPAddressCtrlEx::IsBlank() const
{
    for (const QLineEdit* field : m_fields)
        if (!field->text().isEmpty())
            return false;
    return true;
}

void CIPAddressCtrlEx::SetAccessibleBaseName(const QString& labelText)
{
    const QString name = NameFromLabel(labelText);
    setAccessibleName(name);
    for (int i = 0; i < kFieldCount; ++i) {
        const QString number = QString::number(i + 1);
        m_fields[i]->setAccessibleName(name.isEmpty() ? number : name + u' ' + number);
    }
}

bool CIPAddressCtrlEx::eventFilter(QObject* watched, QEvent* event)
{
    const int index = FieldIndex(watched);
    if (index < 0)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: return OnFieldKey(index, static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonRelease: {
        // The X11 selection pastes with the middle button; it takes the same way as a paste.
        auto* mouse = static_cast<QMouseEvent*>(event);
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (mouse->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
            Paste(index, clipboard->text(QClipboard::Selection));
            return true;
        }
        return false;
    }
    default: return false;
    }
}

void CIPAddressCtrlEx::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateFieldWidths();
}

int CIPAddressCtrlEx::FieldIndex(const QObject* object) const
{
    for (int i = 0; i < kFieldCount; ++i)
        if (m_fields[i] == object)
            return i;
    return -1;
}

bool CIPAddressCtrlEx::OnFieldKey(int index, QKeyEvent* event)
{
    QLineEdit* field = m_fields[index];
    if (event->matches(QKeySequence::Paste)) {
        Paste(index, QGuiApplication::clipboard()->text());
        return true;
    }
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool atStart = field->cursorPosition() == 0 && !field->hasSelectedText();
    const bool atEnd = field->cursorPosition() == field->text().size() && !field->hasSelectedText();
    switch (event->key()) {
    case Qt::Key_Period:
    case Qt::Key_Space:
        if (!plain)
            return false;
        // A separator ends a field that holds digits; in an empty one it does nothing.
        if (index + 1 < kFieldCount && !field->text().isEmpty())
            MoveTo(index + 1, Cursor::SelectAll);
        return true;
    case Qt::Key_Backspace:
        if (!plain || !atStart || index == 0)
            return false;
        MoveTo(index - 1, Cursor::AtEnd);
        return true;
    case Qt::Key_Left:
        if (event->modifiers() != Qt::NoModifier || !atStart || index == 0)
            return false;
        MoveTo(index - 1, Cursor::AtEnd);
        return true;
    case Qt::Key_Right:
        if (event->modifiers() != Qt::NoModifier || !atEnd || index + 1 == kFieldCount)
            return false;
        MoveTo(index + 1, Cursor::AtStart);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // From a later field the previous tab stop is the first field; leave the control.
        if (index == 0 || (event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier)))
            return false;
        m_fields[0]->setFocus(Qt::BacktabFocusReason);
        focusNextPrevChild(false);
        return true;
    default: return false;
    }
}

void CIPAddressCtrlEx::OnFieldEdited(int index)
{
    QLineEdit* field = m_fields[index];
    if (index + 1 < kFieldCount && field->text().size() == kFieldDigits && field->cursorPosition() == kFieldDigits &&
        field->hasFocus())
        MoveTo(index + 1, Cursor::SelectAll);
}

void CIPAddressCtrlEx::ShowContextMenu(int index, const QPoint& position)
{
    QLineEdit* field = m_fields[index];
    QMenu* menu = field->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        paste->disconnect();
        connect(paste, &QAction::triggered, this,
                [this, index] { Paste(index, QGuiApplication::clipboard()->text()); });
    }
    menu->popup(field->mapToGlobal(position));
}

bool CIPAddressCtrlEx::Paste(int index, const QString& text)
{
    const QString pasted = text.trimmed();
    if (const QRegularExpressionMatch address = DottedAddress().match(pasted); address.hasMatch()) {
        for (int i = 0; i < kFieldCount; ++i)
            m_fields[i]->setText(address.captured(i + 1));
        MoveTo(kFieldCount - 1, Cursor::AtEnd);
        return true;
    }
    QLineEdit* field = m_fields[index];
    const int selected = int(field->selectedText().size());
    if (pasted.isEmpty() || !IsDigits(pasted) || field->text().size() - selected + pasted.size() > kFieldDigits)
        return false;
    field->insert(pasted);
    OnFieldEdited(index);
    return true;
}

void CIPAddressCtrlEx::MoveTo(int index, Cursor cursor)
{
    QLineEdit* field = m_fields[index];
    field->setFocus(Qt::OtherFocusReason);
    switch (cursor) {
    case Cursor::SelectAll: field->selectAll(); break;
    case Cursor::AtStart: field->setCursorPosition(0); break;
    case Cursor::AtEnd: field->setCursorPosition(int(field->text().size())); break;
    }
}

void CIPAddressCtrlEx::UpdateFieldWidths()
{
    // Room for three of the widest digit and the edit's own margins.
    const QFontMetrics metrics(font());
    int digits = 0;
    for (char c = '0'; c <= '9'; ++c)
        digits = std::max(digits, metrics.horizontalAdvance(QLatin1Char(c)));
    for (QLineEdit* field : m_fields)
        field->setFixedWidth(digits * kFieldDigits + metrics.averageCharWidth() + 4);
}
