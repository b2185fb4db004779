#pragma once
// The server-address dialog (test a connection to an address, save it) and the small server button
// of the login screen that shows whether the database is connected and opens the dialog.

#include <QToolButton>

class DatabaseService;
class DialogueSuperpose;

// Opens the dialog over `contexte`'s window; a tap outside closes it.
DialogueSuperpose* ouvrirConfigServeur(QWidget* contexte, DatabaseService& db);

class BoutonConfigServeur : public QToolButton {
    Q_OBJECT
public:
    explicit BoutonConfigServeur(DatabaseService& db, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void actualiser();
    DatabaseService& db_;
};
