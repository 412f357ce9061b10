// The default store: one SQLite file in WAL mode with synchronous=FULL, so a
// statement that has returned is on disk. One connection behind a lock.
#include <sqlite3.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>
#include <tuple>

#include "backend/Store.h"
#include "backend/TreeCodec.h"
#include "platform/core/Log.h"

namespace backend {

namespace {

// Run at every start, so each statement must be harmless on an existing file. A column added to a
// table here does not reach a file that already has the table. Several inserts below give values
// without column names and so depend on the column order. The indexes serve deletion by session,
// an inbox read in id order, and the count of higher scores on a board.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users(uid TEXT PRIMARY KEY, email TEXT UNIQUE, password_hash TEXT NOT NULL,
  facebook_id TEXT UNIQUE, display_name TEXT NOT NULL, photo_url TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS tokens(hash TEXT NOT NULL, kind INTEGER NOT NULL, subject TEXT NOT NULL,
  session TEXT NOT NULL, expires INTEGER NOT NULL, PRIMARY KEY(hash, kind));
CREATE INDEX IF NOT EXISTS tokens_session ON tokens(session);
CREATE TABLE IF NOT EXISTS tree(path TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS files(path TEXT PRIMARY KEY, owner TEXT NOT NULL, bytes BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS messages(id INTEGER PRIMARY KEY AUTOINCREMENT, addressee TEXT NOT NULL,
  sender TEXT NOT NULL, data TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS messages_addressee ON messages(addressee, id);
CREATE TABLE IF NOT EXISTS scores(board TEXT NOT NULL, uid TEXT NOT NULL, value INTEGER NOT NULL,
  PRIMARY KEY(board, uid));
CREATE INDEX IF NOT EXISTS scores_rank ON scores(board, value);
CREATE TABLE IF NOT EXISTS games_players(uid TEXT PRIMARY KEY, display_name TEXT NOT NULL, image_url TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS challenges(challenger TEXT PRIMARY KEY, challenged TEXT NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS room_nodes(address TEXT NOT NULL, port INTEGER NOT NULL, lobby_rooms TEXT NOT NULL,
  expires INTEGER NOT NULL, PRIMARY KEY(address, port));
)sql";

// One prepared statement, reset and cleared when it goes out of scope.
class Statement {
 public:
  // The message is read from the connection, so the caller must hold the store's lock, or another
  // thread's call could replace it.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      throw StoreError(std::string("store: ") + sqlite3_errmsg(db));
    }
  }
  // Methods declare their statements after the lock guard, so each one is finalized before the
  // lock is released.
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement& Bind(int i, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as base + "/" may be gone
    // by the time Step runs.
    sqlite3_bind_text(stmt_, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int i, const std::string& bytes) {
    sqlite3_bind_blob(stmt_, i, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int i, int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Statement& BindNull(int i) {
    sqlite3_bind_null(stmt_, i);
    return *this;
  }
  // True while a row is there; false when done. Raises on errors other than a
  // constraint (reported through `constraint`).
  bool Step(bool* constraint = nullptr) {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The low byte is the primary code, whatever detail the upper bits add: a unique violation may
    // come as 2067, and 2067 & 255 = 19, SQLITE_CONSTRAINT. Without a `constraint` pointer it is
    // thrown like any other error.
    if (constraint && (rc & 0xff) == SQLITE_CONSTRAINT) {
      *constraint = true;
      return false;
    }
    throw StoreError(std::string("store: ") + sqlite3_errmsg(db_));
  }
  std::string Text(int col) {
    // The text is fetched before its size, because the fetch may convert the value and change its
    // length. NULL reads as an empty string; the explicit size keeps embedded zero bytes.
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, size_t(sqlite3_column_bytes(stmt_, col))) : std::string();
  }
  std::string Blob(int col) {
    auto p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
    return p ? std::string(p, size_t(sqlite3_column_bytes(stmt_, col))) : std::string();
  }
  int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// The connection is used only while mutex_ is held. That mutex is not recursive, so a method
// holding it must call ReadLocked or WriteLocked and not a public method. rotationsLock_ guards
// only the queue of token rotations and is released before mutex_ is taken for a commit, so the
// two are never held together.
class SqliteStore : public Store {
 public:
  explicit SqliteStore(const std::string& file) {
    std::string name = file.empty() ? ":memory:" : file;
    // NOMUTEX turns off SQLite's own locking of the connection, which makes mutex_ a requirement
    // for every use of db_.
    if (sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open can still leave a handle. The message has to be read before the close, and
      // the close has to happen here because the destructor does not run when a constructor
      // throws.
      std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError("store: cannot open " + name + ": " + why);
    }
    // Waits up to 5 seconds for a lock held by another connection to the file before a statement
    // fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    Exec(kSchema);
  }
  ~SqliteStore() override { sqlite3_close(db_); }

  bool CreateUser(const UserRecord& u) override {
    std::lock_guard lock(mutex_);
    Statement s(db_, "INSERT INTO users VALUES(?,?,?,?,?,?)");
    s.Bind(1, u.uid);
    // A missing email or Facebook id is stored as NULL, since UNIQUE allows many NULLs but only
    // one empty string; otherwise the second user without an email would be refused.
    u.email.empty() ? s.BindNull(2) : s.Bind(2, u.email);
    s.Bind(3, u.passwordHash);
    u.facebookId.empty() ? s.BindNull(4) : s.Bind(4, u.facebookId);
    s.Bind(5, u.displayName).Bind(6, u.photoUrl);
    bool constraint = false;
    s.Step(&constraint);
    // False means that the uid, the email or the Facebook id is already taken; nothing was
    // inserted.
    return !constraint;
  }
  std::optional<UserRecord> FindUser(const std::string& uid) override { return FindBy("uid", uid); }
  std::optional<UserRecord> FindUserByEmail(const std::string& email) override { return FindBy("email", email); }
  std::optional<UserRecord> FindUserByFacebook(const std::string& id) override { return FindBy("facebook_id", id); }

  // nullopt leaves a field as it is, while an empty string is stored. An unknown uid updates no
  // row and raises nothing.
  void UpdateProfile(const std::string& uid, const std::optional<std::string>& name,
                     const std::optional<std::string>& photo) override {
    std::lock_guard lock(mutex_);
    if (name) Statement(db_, "UPDATE users SET display_name=? WHERE uid=?").Bind(1, *name).Bind(2, uid).Step();
    if (photo) Statement(db_, "UPDATE users SET photo_url=? WHERE uid=?").Bind(1, *photo).Bind(2, uid).Step();
  }

  void PutToken(const std::string& hash, TokenKind kind, const TokenRecord& t) override {
    std::lock_guard lock(mutex_);
    Statement(db_, "INSERT OR REPLACE INTO tokens VALUES(?,?,?,?,?)")
        .Bind(1, hash).Bind(2, int64_t(kind)).Bind(3, t.subject).Bind(4, t.session).Bind(5, t.expires).Step();
  }
  std::optional<TokenRecord> FindToken(const std::string& hash, TokenKind kind) override {
    std::lock_guard lock(mutex_);
    // The kind is part of the key, so a refresh token presented as an ID token is not found.
    // Expiry is not checked here; that is up to the caller.
    Statement s(db_, "SELECT subject, session, expires FROM tokens WHERE hash=? AND kind=?");
    s.Bind(1, hash).Bind(2, int64_t(kind));
    if (!s.Step()) return std::nullopt;
    return TokenRecord{s.Text(0), s.Text(1), s.Int(2)};
  }
  void DeleteSession(const std::string& session) override {
    std::lock_guard lock(mutex_);
    Statement(db_, "DELETE FROM tokens WHERE session=?").Bind(1, session).Step();
  }

  void PurgeExpiredTokens(int64_t now) override {
    std::lock_guard lock(mutex_);
    // Uses the same boundary as Service::Authenticate: a token whose expiry equals `now` is
    // already dead.
    Statement(db_, "DELETE FROM tokens WHERE expires<=?").Bind(1, now).Step();
  }
  // Token rotations that arrive together share one commit (one sync of the
  // file): the first caller commits for every caller waiting meanwhile, and
  // each returns once its own rotation is durable.
  bool ReplaceSessionTokens(const std::string& session, const std::string& idHash, const TokenRecord& id,
                            const std::string& refreshHash, const TokenRecord& refresh,
                            const std::string& usedRefreshHash) override {
    // Lives on this thread's stack while the queue and a batch point to it, so the function must
    // not return before `done` is set.
    TokenRotation mine{session, idHash, id, refreshHash, refresh, usedRefreshHash, true, false, nullptr};
    std::unique_lock group(rotationsLock_);
    rotations_.push_back(&mine);
    // If A commits alone while B and C arrive, they wait; when A finishes, one of them takes both
    // as the next batch and the other wakes to find its rotation done.
    while (!mine.done) {
      if (committingRotations_) {
        rotationsDone_.wait(group);
        continue;
      }
      committingRotations_ = true;
      std::vector<TokenRotation*> batch;
      batch.swap(rotations_);
      // Unlocked during the commit so that later callers can queue up; committingRotations_ keeps
      // them from starting a second commit.
      group.unlock();
      CommitRotations(batch);
      group.lock();
      committingRotations_ = false;
      // Set under rotationsLock_, together with clearing the flag, so a waiter that wakes sees
      // either its finished rotation or one still in the queue.
      for (TokenRotation* r : batch) r->done = true;
      rotationsDone_.notify_all();
    }
    // A failure in the committing thread is raised again in the thread whose rotation it was. A
    // false result is different: the refresh token had already been used up or was gone.
    if (mine.error) std::rethrow_exception(mine.error);
    return mine.applied;
  }

  Json ReadTree(const TreePath& path) override {
    std::lock_guard lock(mutex_);
    return ReadLocked(path.Text());
  }

  // One commit covers all groups, yet each succeeds or fails as a whole. With three groups of
  // which the second fails, the results are "", the reason, "", and the first and third are kept.
  std::vector<std::string> WriteTreeGroups(const std::vector<std::vector<TreeWrite>>& groups) override {
    std::lock_guard lock(mutex_);
    std::vector<std::string> results(groups.size());
    try {
      // IMMEDIATE takes the write lock at once, so waiting for another connection happens here and
      // not halfway through the writes.
      Exec("BEGIN IMMEDIATE");
      for (size_t i = 0; i < groups.size(); ++i) {
        Exec("SAVEPOINT g");
        try {
          for (auto& w : groups[i]) WriteLocked(w);
          Exec("RELEASE g");
        } catch (const StoreError& e) {
          // ROLLBACK TO undoes the group but leaves the savepoint open, so RELEASE must follow.
          // Plain sqlite3_exec is used because Exec could throw out of this handler and end the
          // whole batch.
          sqlite3_exec(db_, "ROLLBACK TO g; RELEASE g", nullptr, nullptr, nullptr);
          results[i] = e.what();
        }
      }
      Exec("COMMIT");
    } catch (const StoreError& e) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      // Without the commit no group is durable, so the results of groups that had gone through are
      // overwritten too.
      for (auto& r : results) r = e.what();
    }
    return results;
  }

  void PutFile(const std::string& path, const std::string& owner, const std::string& bytes) override {
    std::lock_guard lock(mutex_);
    Statement(db_, "INSERT OR REPLACE INTO files VALUES(?,?,?)").Bind(1, path).Bind(2, owner).BindBlob(3, bytes).Step();
  }
  std::optional<std::string> GetFile(const std::string& path) override {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT bytes FROM files WHERE path=?");
    s.Bind(1, path);
    if (!s.Step()) return std::nullopt;
    return s.Blob(0);
  }

  int64_t AddMessage(const std::string& to, const std::string& from, const Json& data) override {
    std::lock_guard lock(mutex_);
    Statement(db_, "INSERT INTO messages(addressee, sender, data) VALUES(?,?,?)")
        .Bind(1, to).Bind(2, from).Bind(3, data.dump()).Step();
    // The row id belongs to the connection's latest insert, so it must be read under the same lock
    // as the insert. AUTOINCREMENT never reuses an id, which lets readers ask for everything after
    // the last one they saw.
    return sqlite3_last_insert_rowid(db_);
  }
  std::vector<StoredMessage> MessagesAfter(const std::string& to, int64_t afterId, int limit) override {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT id, sender, data FROM messages WHERE addressee=? AND id>? ORDER BY id LIMIT ?");
    s.Bind(1, to).Bind(2, afterId).Bind(3, int64_t(limit));
    std::vector<StoredMessage> out;
    while (s.Step()) {
      std::string error;
      auto data = ParseJson(s.Text(2), 4, error);
      // A message whose data cannot be parsed is returned as an empty object, so its id still
      // reaches the reader, who can move past it.
      out.push_back({s.Int(0), s.Text(1), data ? *data : Json::object()});
    }
    return out;
  }

  // Keeps the best score and returns it: with 500 stored, submitting 300 leaves and returns 500.
  int64_t SubmitScore(const std::string& board, const std::string& uid, int64_t value) override {
    std::lock_guard lock(mutex_);
    Statement(db_,
              "INSERT INTO scores VALUES(?,?,?) ON CONFLICT(board, uid) DO UPDATE SET value=max(value, excluded.value)")
        .Bind(1, board).Bind(2, uid).Bind(3, value).Step();
    Statement s(db_, "SELECT value FROM scores WHERE board=? AND uid=?");
    s.Bind(1, board).Bind(2, uid);
    s.Step();
    return s.Int(0);
  }
  // A rank is one more than the number of strictly higher scores, so 90, 90, 70 rank 1, 1, 3; ties
  // are listed by uid. The name comes from games_players if there is a row, else from users, else
  // it is empty.
  std::vector<ScoreRow> TopScores(const std::string& board, int count) override {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT s.uid, coalesce(g.display_name, u.display_name, ''), s.value,"
                " (SELECT count(*) FROM scores h WHERE h.board=s.board AND h.value>s.value) + 1"
                " FROM scores s LEFT JOIN games_players g ON g.uid=s.uid LEFT JOIN users u ON u.uid=s.uid"
                " WHERE s.board=? ORDER BY s.value DESC, s.uid LIMIT ?");
    s.Bind(1, board).Bind(2, int64_t(count));
    std::vector<ScoreRow> out;
    while (s.Step()) out.push_back({s.Int(3), s.Text(0), s.Text(1), s.Int(2)});
    return out;
  }
  std::optional<ScoreRow> OwnScore(const std::string& board, const std::string& uid) override {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT s.value, (SELECT count(*) FROM scores h WHERE h.board=s.board AND h.value>s.value) + 1"
                " FROM scores s WHERE s.board=? AND s.uid=?");
    s.Bind(1, board).Bind(2, uid);
    if (!s.Step()) return std::nullopt;
    // Ranks in the same way as TopScores, but leaves the name empty.
    return ScoreRow{s.Int(1), uid, "", s.Int(0)};
  }

  void SetGamesPlayer(const std::string& uid, const GamesPlayer& p) override {
    std::lock_guard lock(mutex_);
    Statement(db_, "INSERT OR REPLACE INTO games_players VALUES(?,?,?)")
        .Bind(1, uid).Bind(2, p.displayName).Bind(3, p.imageUrl).Step();
  }
  std::optional<GamesPlayer> GetGamesPlayer(const std::string& uid) override {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT display_name, image_url FROM games_players WHERE uid=?");
    s.Bind(1, uid);
    if (!s.Step()) return std::nullopt;
    return GamesPlayer{s.Text(0), s.Text(1)};
  }

  void PutRoomNode(const RoomNodeRecord& n) override {
    std::lock_guard lock(mutex_);
    Statement(db_, "INSERT OR REPLACE INTO room_nodes VALUES(?,?,?,?)")
        .Bind(1, n.address).Bind(2, n.port).Bind(3, n.lobbyRooms).Bind(4, n.expires).Step();
  }
  std::vector<RoomNodeRecord> LiveRoomNodes(int64_t now) override {
    std::lock_guard lock(mutex_);
    // Expired reports are deleted first, so the query below needs no time condition. A node whose
    // expiry equals `now` is already gone.
    Statement(db_, "DELETE FROM room_nodes WHERE expires<=?").Bind(1, now).Step();
    Statement s(db_, "SELECT address, port, lobby_rooms, expires FROM room_nodes ORDER BY address, port");
    std::vector<RoomNodeRecord> out;
    while (s.Step()) out.push_back({s.Text(0), s.Int(1), s.Text(2), s.Int(3)});
    return out;
  }

  void SetChallenge(const std::string& challenger, const std::string& challenged, int64_t at) override {
    std::lock_guard lock(mutex_);
    // The challenger is the primary key, so a new challenge replaces the previous one, whoever
    // that was to.
    Statement(db_, "INSERT OR REPLACE INTO challenges VALUES(?,?,?)")
        .Bind(1, challenger).Bind(2, challenged).Bind(3, at).Step();
  }
  // Returns the challenge however old it is, with its time, so that the caller can judge whether
  // it still holds.
  std::optional<std::pair<std::string, int64_t>> GetChallenge(const std::string& challenger) override {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT challenged, at FROM challenges WHERE challenger=?");
    s.Bind(1, challenger);
    if (!s.Step()) return std::nullopt;
    return std::make_pair(s.Text(0), s.Int(1));
  }

 private:
  void Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string why = err ? err : "unknown error";
      sqlite3_free(err);
      throw StoreError("store: " + why);
    }
  }

  // A column name cannot be bound as a parameter, so `column` must be one of the fixed names
  // passed above. coalesce turns the NULLs that CreateUser stores back into empty strings.
  std::optional<UserRecord> FindBy(const char* column, const std::string& key) {
    std::lock_guard lock(mutex_);
    std::string sql = std::string("SELECT uid, coalesce(email,''), password_hash, coalesce(facebook_id,''),"
                                  " display_name, photo_url FROM users WHERE ") + column + "=?";
    Statement s(db_, sql.c_str());
    s.Bind(1, key);
    if (!s.Step()) return std::nullopt;
    return UserRecord{s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5)};
  }

  // Rows of a subtree: "p" itself and "p/..." ('0' follows '/').
  Json ReadLocked(const std::string& base) {
    std::vector<std::pair<std::string, std::string>> rows;
    if (base.empty()) {
      Statement s(db_, "SELECT path, value FROM tree ORDER BY path");
      while (s.Step()) rows.emplace_back(s.Text(0), s.Text(1));
    } else {
      // For base "a/b" the range runs from "a/b/" up to "a/b0", which takes in "a/b/c" but not the
      // sibling "a/bc". An empty base is the root and needs the query above, as stored paths do
      // not start with "/".
      Statement s(db_, "SELECT path, value FROM tree WHERE path=? OR (path>? AND path<?) ORDER BY path");
      s.Bind(1, base).Bind(2, base + "/").Bind(3, base + "0");
      while (s.Step()) rows.emplace_back(s.Text(0), s.Text(1));
    }
    // Unreadable values are counted and logged once per read; the rest of the subtree is still
    // returned.
    int broken = 0;
    Json value = AssembleTree(base, rows, broken);
    if (broken) engine::Log::Warning("store: skipped " + std::to_string(broken) + " unreadable values below \"" + base + "\"");
    return value;
  }

  // Expects mutex_ to be held and a transaction to be open, since a failure between the deletes
  // and the inserts would otherwise leave the subtree half replaced.
  void WriteLocked(const TreeWrite& w) {
    TreeRowChanges c = RowChanges(w.path, w.value);
    if (c.base.empty()) {
      Exec("DELETE FROM tree");
    } else {
      Statement(db_, "DELETE FROM tree WHERE path=? OR (path>? AND path<?)")
          .Bind(1, c.base).Bind(2, c.base + "/").Bind(3, c.base + "0").Step();
    }
    // Rows stored at the ancestor paths are removed as well, so that a plain value at "a" does not
    // remain beside a new "a/b".
    for (auto& a : c.ancestors) Statement(db_, "DELETE FROM tree WHERE path=?").Bind(1, a).Step();
    // A plain INSERT works because the deletes above have cleared these paths; a path that was
    // still there would raise an error and undo the group.
    for (auto& [path, text] : c.leaves) Statement(db_, "INSERT INTO tree VALUES(?,?)").Bind(1, path).Bind(2, text).Step();
  }

  struct TokenRotation {
    std::string session, idHash;
    TokenRecord id;
    std::string refreshHash;
    TokenRecord refresh;
    std::string usedRefreshHash;
    bool applied = true;  // false: its refresh token was used by another rotation first
    bool done = false;
    std::exception_ptr error;
  };

  void CommitRotations(const std::vector<TokenRotation*>& batch) {
    // Held for the whole transaction, because any statement run on this connection in between
    // would become part of it.
    std::lock_guard lock(mutex_);
    try {
      Exec("BEGIN IMMEDIATE");
      for (TokenRotation* r : batch) {
        Exec("SAVEPOINT r");
        try {
          // Empty when the new pair does not come from a refresh; nothing is used up then.
          if (!r->usedRefreshHash.empty()) {
            Statement(db_, "DELETE FROM tokens WHERE hash=? AND kind=?")
                .Bind(1, r->usedRefreshHash).Bind(2, int64_t(TokenKind::Refresh)).Step();
            // The delete doubles as the check: if two rotations name the same refresh token, the
            // first removes its row and the second changes 0 rows, so it gets applied = false and
            // no new tokens.
            if (sqlite3_changes(db_) == 0) {
              r->applied = false;
              Exec("RELEASE r");
              continue;
            }
          }
          // Must come before the inserts: it removes the session's old tokens, and run afterwards
          // it would remove the new pair too.
          Statement(db_, "DELETE FROM tokens WHERE session=?").Bind(1, r->session).Step();
          for (auto& [hash, kind, t] : {std::tuple{r->idHash, TokenKind::Id, r->id},
                                        std::tuple{r->refreshHash, TokenKind::Refresh, r->refresh}})
            Statement(db_, "INSERT OR REPLACE INTO tokens VALUES(?,?,?,?,?)")
                .Bind(1, hash).Bind(2, int64_t(kind)).Bind(3, t.subject).Bind(4, t.session).Bind(5, t.expires).Step();
          Exec("RELEASE r");
        } catch (...) {
          sqlite3_exec(db_, "ROLLBACK TO r; RELEASE r", nullptr, nullptr, nullptr);
          r->error = std::current_exception();
        }
      }
      Exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      for (TokenRotation* r : batch)
        if (!r->error) r->error = std::current_exception();
    }
  }

  sqlite3* db_ = nullptr;
  std::mutex mutex_;
  std::mutex rotationsLock_;
  std::condition_variable rotationsDone_;
  std::vector<TokenRotation*> rotations_;
  bool committingRotations_ = false;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& file) { return std::make_unique<SqliteStore>(file); }

}  // namespace backend
