#include "core/widgets/dialogues_systeme.h"

#include <QFileDialog>
#include <QMenu>

namespace {
class DialoguesQt final : public DialoguesSysteme {
public:
    QString fichierAOuvrir(QWidget* parent, const QString& titre, const QString& filtre) override {
        return QFileDialog::getOpenFileName(parent, titre, QString(), filtre);
    }
    QString fichierAEnregistrer(QWidget* parent, const QString& titre, const QString& nomPropose,
                                const QString& filtre) override {
        return QFileDialog::getSaveFileName(parent, titre, nomPropose, filtre);
    }
    QAction* choixMenu(QMenu* menu, const QPoint& position) override { return menu->exec(position); }
};
}  // namespace

DialoguesSysteme& DialoguesSysteme::systeme() {
    static DialoguesQt d;
    return d;
}
