/*
 * Saves a form's named input controls into an INI store, one section each, and restores them from
 * it. Saving and restoring walk the same controls (each descendant with a name, of a kept type,
 * not marked stored=false) under the same section names, so a restore reads the keys its save
 * wrote: Name, Text, Rows with numbered TextR lines, ListIndex, ListCount, List(i) and Value.
 * Saving writes through one batch and returns the result of its commit. Restoring does nothing
 * without a store file, and a control whose keys are absent or unreadable keeps its own value.
 */
#include "control_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <optional>

#include "ini_batch.h"
#include "toolkit_text.h"

namespace orvane::forms {
namespace {

// One control's section of the batch.
class Ini {
 public:
  Ini(IniBatch& batch, const QString& section) : batch_(batch), section_(ToAnsi(section)) {}
  void Write(const char* key, const QString& value) const { batch_.Write(section_, key, ToAnsi(value)); }
  std::optional<QString> Read(const char* key) const {
    // An absent key gives nullopt rather than empty text, so callers can tell a saved empty value
    // from none at all.
    auto value = batch_.Read(section_, key);
    if (!value) return std::nullopt;
    return FromAnsi(value->data(), static_cast<int>(value->size()));
  }

 private:
  IniBatch& batch_;
  std::string section_;
};

std::optional<int> ReadInt(const Ini& ini, const char* key) {
  auto text = ini.Read(key);
  if (!text) return std::nullopt;
  bool ok = false;
  // Blanks around the number are dropped; text such as "3x" or "" fails toInt and reads as no
  // value, which leaves the control unchanged.
  int v = text->trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// Check states as the toolkit writes them: 0 unchecked, 1 checked, 2 grey.
int CheckValue(Qt::CheckState s) { return s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0; }
std::optional<Qt::CheckState> CheckState(int v) {
  switch (v) {
    case 0: return Qt::Unchecked;
    case 1: return Qt::Checked;
    case 2: return Qt::PartiallyChecked;
    // Any other stored number, such as 7, is not a check state, and the box keeps its own.
    default: return std::nullopt;
  }
}

bool Takes(const QWidget* w) {
  if (w->objectName().isEmpty()) return false;
  // A control marked stored=false is skipped; one without the property at all is kept.
  if (w->property("stored").isValid() && !w->property("stored").toBool()) return false;
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w) || qobject_cast<const QCheckBox*>(w) ||
         qobject_cast<const QRadioButton*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QListWidget*>(w);
}

QList<QWidget*> Controls(QWidget& form) {
  QList<QWidget*> out;
  // findChildren searches the whole tree, so boxes inside nested panels and rows are taken too.
  // Rows that share one name stay apart only through their index property.
  for (QWidget* w : form.findChildren<QWidget*>()) {
    if (Takes(w)) out.push_back(w);
  }
  return out;
}

// Multi-line text: the lines as the toolkit keeps them.
QString MultiText(QWidget* w) {
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
  // Only reached for controls that Takes accepted as plain or rich text, so a widget that is not a
  // QPlainTextEdit is a QTextEdit here.
  return qobject_cast<QTextEdit*>(w)->toPlainText();
}
void SetMultiText(QWidget* w, const QString& text) {
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    p->setPlainText(text);
  } else {
    qobject_cast<QTextEdit*>(w)->setPlainText(text);
  }
}

struct ListAccess {
  // count and index are copied when List is called and do not follow later adds; code that adds
  // entries calls List again for the current count.
  int count;
  int index;
  std::function<QString(int)> item;
  std::function<void(const QString&)> add;
  std::function<void(int)> select;
};
std::optional<ListAccess> List(QWidget* w) {
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    return ListAccess{c->count(), c->currentIndex(), [c](int i) { return c->itemText(i); },
                      [c](const QString& s) { c->addItem(s); }, [c](int i) { c->setCurrentIndex(i); }};
  }
  if (auto* l = qobject_cast<QListWidget*>(w)) {
    return ListAccess{l->count(), l->currentRow(), [l](int i) { return l->item(i)->text(); },
                      [l](const QString& s) { l->addItem(s); }, [l](int i) { l->setCurrentRow(i); }};
  }
  return std::nullopt;
}

QString StorePath(const QString& programFolder, const QString& path) {
  // The Debug folder is made even when another path is given; an empty path selects the default
  // store inside it.
  QDir().mkpath(programFolder + QStringLiteral("/Debug"));
  return path.isEmpty() ? DefaultStorePath(programFolder) : path;
}

}  // namespace

QString ControlSection(const QString& formName, const QWidget& control) {
  // A box with index 3 gives "frmMonitor.txtName(3)"; one without the property gives
  // "frmMonitor.txtName".
  QString s = formName + QLatin1Char('.') + control.objectName();
  QVariant index = control.property("index");
  if (index.isValid()) s += QStringLiteral("(%1)").arg(index.toInt());
  return s;
}

QString DefaultStorePath(const QString& programFolder) { return programFolder + QStringLiteral("/Debug/Property.ini"); }

bool SaveAllControls(QWidget& form, const QString& formName, const QString& programFolder, QString path) {
  path = StorePath(programFolder, path);
  IniBatch batch(ToAnsi(QFileInfo(path).absoluteFilePath()));
  for (QWidget* w : Controls(form)) {
    const Ini ini(batch, ControlSection(formName, *w));
    QCoreApplication::processEvents();
    ini.Write("Name", w->objectName());
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      ini.Write("Text", e->text());
    } else if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
      const QString text = MultiText(w);
      // Empty text is zero rows, since splitting "" would give one empty line. "a\nb" gives Rows=2
      // with 0TextR=a and 1TextR=b, and "a\n" gives Rows=2 with an empty second line.
      const QStringList lines = text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
      ini.Write("Rows", QString::number(lines.size()));
      for (int n = 0; n < lines.size(); ++n) ini.Write(QStringLiteral("%1TextR").arg(n).toLatin1().constData(), lines[n]);
    }
    if (auto list = List(w)) {
      ini.Write("ListIndex", QString::number(list->index));
      ini.Write("ListCount", QString::number(list->count));
    }
    if (auto* c = qobject_cast<QCheckBox*>(w)) ini.Write("Value", QString::number(CheckValue(c->checkState())));
    if (auto* r = qobject_cast<QRadioButton*>(w)) ini.Write("Value", r->isChecked() ? "True" : "False");
    if (auto list = List(w)) {
      for (int i = 0; i < list->count; ++i) {
        const QString item = list->item(i);
        // Empty entries are not written, so the List(i) keys can have gaps; ListCount still counts
        // those entries.
        if (!item.isEmpty()) ini.Write(QStringLiteral("List(%1)").arg(i).toLatin1().constData(), item);
      }
    }
  }
  const bool saved = batch.Commit();
  QCoreApplication::processEvents();
  return saved;
}

void RestoreAllControls(QWidget& form, const QString& formName, const QString& programFolder, QString path) {
  path = StorePath(programFolder, path);
  // Without a store file nothing is read, and each control keeps the value it was built with.
  if (!QFileInfo(path).isFile()) return;
  IniBatch batch(ToAnsi(QFileInfo(path).absoluteFilePath()));
  for (QWidget* w : Controls(form)) {
    const Ini ini(batch, ControlSection(formName, *w));
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // Read raw: an emptied box and a text with ";" come back as saved.
      // Shown from its start: a box too narrow for it would otherwise show
      // its end, and a value cut at the front reads as another value.
      if (auto text = ini.Read("Text")) {
        e->setText(*text);
        e->setCursorPosition(0);
      }
    } else if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
      if (auto rows = ReadInt(ini, "Rows"); rows && *rows >= 0) {
        QStringList lines;
        // At most 100000 lines are read, whatever Rows claims; a missing nTextR key gives an empty
        // line.
        for (int n = 0; n < *rows && n < 100000; ++n)
          lines.push_back(ini.Read(QStringLiteral("%1TextR").arg(n).toLatin1().constData()).value_or(QString()));
        // Line breaks between the lines only: a save and restore cycle
        // gives back the same text.
        SetMultiText(w, lines.join(QLatin1Char('\n')));
      }
    }
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
      if (auto v = ReadInt(ini, "Value")) {
        if (auto s = CheckState(*v)) c->setCheckState(*s);
      }
    }
    if (auto* r = qobject_cast<QRadioButton*>(w)) {
      if (auto v = ini.Read("Value")) {
        // Case is ignored; any other text leaves the button as it is.
        if (v->compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) r->setChecked(true);
        if (v->compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) r->setChecked(false);
      }
    }
    if (auto list = List(w)) {
      // Entries first, so that an index into entries only the file holds
      // takes.
      const int count = ReadInt(ini, "ListCount").value_or(list->count);
      for (int i = 0; i < count && i < 100000; ++i) {
        auto item = ini.Read(QStringLiteral("List(%1)").arg(i).toLatin1().constData());
        if (!item || item->isEmpty()) continue;
        bool present = false;
        // An entry already present at any position is not added twice. The count is taken afresh
        // on each pass because entries are added inside this loop.
        for (int k = 0; k < List(w)->count && !present; ++k) present = List(w)->item(k) == *item;
        if (!present) list->add(*item);
      }
      // The index is a position, checked against the count after the adds: -1 clears the current
      // entry, and a position past the end, or an unreadable one, leaves it as it was.
      if (auto index = ReadInt(ini, "ListIndex"); index && *index >= -1 && *index < List(w)->count) list->select(*index);
    }
    QCoreApplication::processEvents();
  }
}

}  // namespace orvane::forms
