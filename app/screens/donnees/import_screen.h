#pragma once
// The import of products, suppliers and clients from a CSV or .xlsx file: one card per list, the
// file chosen in the desktop's dialog, each card busy while its own import runs, and the outcome in
// a dialog (counts and the first five errors).

#include "services/commun/import_result.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <memory>

class DatabaseService;
class DialoguesSysteme;
class DialogueSuperpose;
class ImportService;
class QVBoxLayout;
class SessionUtilisateur;

namespace donnees {
class CarteAction;
}

class ImportScreen : public QWidget {
    Q_OBJECT
public:
    ImportScreen(DatabaseService& db, const SessionUtilisateur& session, DialoguesSysteme& dialogues,
                 const QString& cle, QWidget* parent = nullptr);
    ~ImportScreen() override;

    bool enCours(const QString& cle) const { return enCours_.contains(cle); }
    // Asks for the file, then runs the card's import ("clients", "fournisseurs", "produits").
    void importer(const QString& cle);
    DialogueSuperpose* afficherResultat(const ImportResult& r);

private:
    void reconstruire();

    std::shared_ptr<ImportService> service_;
    DialoguesSysteme& dialogues_;
    QVBoxLayout* colonne_ = nullptr;
    QSet<QString> enCours_;
    QHash<QString, donnees::CarteAction*> cartes_;
};
