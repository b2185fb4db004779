/*
 * Runs Qt's file dialogs and pop-up menus modally, so each call blocks until the user answers and
 * returns the path or action directly. The one instance behind systeme() also holds the icon
 * provider that gives both file dialogs their French kind names.
 */
#include "core/widgets/dialogues_systeme.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QMenu>

namespace {

// The kinds of the dialogs' entries in French: Qt's own catalogue leaves them in English ("Folder").
class TypesEnFrancais final : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        // Tested before isDir(), because a root is a directory too and would otherwise read
        // "Dossier".
        if (info.isRoot()) return QStringLiteral("Lecteur");
        if (info.isDir()) return QStringLiteral("Dossier");
        const QString suffixe = info.suffix();
        return suffixe.isEmpty() ? QStringLiteral("Fichier") : QStringLiteral("Fichier ") + suffixe.toUpper();
    }
};

class DialoguesQt final : public DialoguesSysteme {
public:
    QString fichierAOuvrir(QWidget* parent, const QString& titre, const QString& filtre,
                           const QString& dossier) override {
        // A path that no longer names an existing folder is treated like an empty one.
        QFileDialog d(parent, titre, dossier.isEmpty() || !QDir(dossier).exists() ? QDir::homePath() : dossier, filtre);
        d.setIconProvider(&types_);
        d.setFileMode(QFileDialog::ExistingFile);
        d.setAcceptMode(QFileDialog::AcceptOpen);
        return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
    }
    QString fichierAEnregistrer(QWidget* parent, const QString& titre, const QString& nomPropose,
                                const QString& filtre) override {
        QFileDialog d(parent, titre, nomPropose, filtre);
        d.setIconProvider(&types_);
        d.setFileMode(QFileDialog::AnyFile);
        d.setAcceptMode(QFileDialog::AcceptSave);
        return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
    }
    QAction* choixMenu(QMenu* menu, const QPoint& position) override { return menu->exec(position); }

private:
    // The dialogs borrow this provider without owning it; being local to each call, they are gone
    // before it is.
    TypesEnFrancais types_;
};

}  // namespace

DialoguesSysteme& DialoguesSysteme::systeme() {
    static DialoguesQt d;
    return d;
}
