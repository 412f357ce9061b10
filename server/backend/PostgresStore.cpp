// The store for several backend nodes: PostgreSQL through libpq. Tree writes
// append themselves whole to a change log in the same transaction and NOTIFY a
// wake-up without payload; every node's watcher then reads the log from where it
// stopped, so a missed notification costs a little delay, never a change. Tree
// writes commit one at a time, so the log's order is the order of commits.
#include <libpq-fe.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "backend/Store.h"
#include "backend/TreeCodec.h"
#include "platform/core/Log.h"

namespace backend {

namespace {

// Runs at every start, so each statement must be harmless when repeated. The "C" collation on
// tree.path makes comparisons go byte by byte, which the subtree ranges below depend on. The email
// and facebook_id columns may be NULL, and UNIQUE lets many rows have NULL.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users(uid TEXT PRIMARY KEY, email TEXT UNIQUE, password_hash TEXT NOT NULL,
  facebook_id TEXT UNIQUE, display_name TEXT NOT NULL, photo_url TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS tokens(hash TEXT NOT NULL, kind INTEGER NOT NULL, subject TEXT NOT NULL,
  session TEXT NOT NULL, expires BIGINT NOT NULL, PRIMARY KEY(hash, kind));
CREATE INDEX IF NOT EXISTS tokens_session ON tokens(session);
CREATE TABLE IF NOT EXISTS tree(path TEXT COLLATE "C" PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS tree_changes(seq BIGSERIAL PRIMARY KEY, path TEXT NOT NULL, value TEXT);
-- Older logs kept only the path.
ALTER TABLE tree_changes ADD COLUMN IF NOT EXISTS value TEXT;
CREATE TABLE IF NOT EXISTS files(path TEXT PRIMARY KEY, owner TEXT NOT NULL, bytes BYTEA NOT NULL);
CREATE TABLE IF NOT EXISTS messages(id BIGSERIAL PRIMARY KEY, addressee TEXT NOT NULL, sender TEXT NOT NULL,
  data TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS messages_addressee ON messages(addressee, id);
CREATE TABLE IF NOT EXISTS scores(board TEXT NOT NULL, uid TEXT NOT NULL, value BIGINT NOT NULL,
  PRIMARY KEY(board, uid));
CREATE INDEX IF NOT EXISTS scores_rank ON scores(board, value);
CREATE TABLE IF NOT EXISTS games_players(uid TEXT PRIMARY KEY, display_name TEXT NOT NULL, image_url TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS challenges(challenger TEXT PRIMARY KEY, challenged TEXT NOT NULL, at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS room_nodes(address TEXT NOT NULL, port BIGINT NOT NULL, lobby_rooms TEXT NOT NULL,
  expires BIGINT NOT NULL, PRIMARY KEY(address, port));
)sql";

// Advisory locks: making the schema, and the tree writes' commits.
constexpr int64_t kSchemaLock = 7001;
// Every node on the same database must use the same lock numbers, or they no longer exclude each
// other.
constexpr int64_t kTreeWriteLock = 7002;
// A logged value was at most as deep as a request allows; this is a generous bound.
constexpr int kLoggedValueDepth = 64;
// The most log entries one read of the watcher takes.
constexpr int kChangesPerRead = 10000;

// One statement parameter. With `null` set the value is ignored; with `binary` set the bytes
// travel as they are, with their length.
struct Param {
  std::string value;
  bool null = false;
  bool binary = false;
};
Param P(const std::string& s) { return {s}; }
// Numbers go as decimal text, and the server works out the parameter's type from the statement.
Param P(int64_t v) { return {std::to_string(v)}; }
Param Null() { return {"", true}; }
// Needed for file contents: a text parameter ends at its first zero byte, a binary one does not.
Param Bytes(const std::string& s) { return {s, false, true}; }

// One result, cleared when it goes.
class Result {
 public:
  explicit Result(PGresult* r) : r_(r) {}
  ~Result() { PQclear(r_); }
  // The source is left with a null pointer, which PQclear accepts, so the result is freed once.
  Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  int Rows() const { return PQntuples(r_); }
  // Built from the reported length, so binary values with zero bytes survive. SQL NULL also comes
  // out as an empty string; use IsNull to tell them apart.
  std::string Text(int row, int col) const {
    return std::string(PQgetvalue(r_, row, col), size_t(PQgetlength(r_, row, col)));
  }
  // std::stoll throws on empty text, so the column must not be NULL.
  int64_t Int(int row, int col) const { return std::stoll(Text(row, col)); }
  bool IsNull(int row, int col) const { return PQgetisnull(r_, row, col); }
  const char* State() const { return PQresultErrorField(r_, PG_DIAG_SQLSTATE); }
  PGresult* raw() const { return r_; }

 private:
  PGresult* r_;
};

// Owns one libpq connection and does no locking itself. PostgresStore guards its own with mutex_,
// while the watcher thread keeps a separate one.
class Connection {
 public:
  explicit Connection(const std::string& conninfo) : c_(PQconnectdb(conninfo.c_str())) {
    if (PQstatus(c_) != CONNECTION_OK) {
      // The message belongs to the connection, so it is copied before PQfinish. The connection is
      // closed here because a constructor that throws gets no destructor call.
      std::string why = PQerrorMessage(c_);
      PQfinish(c_);
      c_ = nullptr;
      while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
      throw StoreError("store: cannot reach PostgreSQL: " + why);
    }
  }
  ~Connection() {
    if (c_) PQfinish(c_);
  }
  PGconn* get() const { return c_; }
  // Runs one statement; `constraint` (when given) reports a unique violation instead of raising.
  Result Run(const char* sql, const std::vector<Param>& params = {}, bool binaryResult = false,
             bool* constraint = nullptr) {
    // These pointers refer into `params`, which must stay unchanged until PQexecParams returns.
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (auto& p : params) {
      values.push_back(p.null ? nullptr : p.value.data());
      lengths.push_back(int(p.value.size()));
      formats.push_back(p.binary ? 1 : 0);
    }
    Result r(PQexecParams(c_, sql, int(params.size()), nullptr, values.data(), lengths.data(), formats.data(),
                          binaryResult ? 1 : 0));
    ExecStatusType st = PQresultStatus(r.raw());
    // Statements without rows end in COMMAND_OK, those that return rows in TUPLES_OK; all else is
    // a failure.
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
      const char* state = r.State();
      // The flag is only ever set to true, so the caller must start it at false. Inside a
      // transaction the violation still leaves that transaction failed.
      if (constraint && state && std::string(state) == "23505") {
        *constraint = true;
        return r;
      }
      // Copied before the reset below, which replaces the connection's message.
      std::string why = PQerrorMessage(c_);
      while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
      // A reset starts a new server session: an open transaction and any LISTEN are gone. The
      // watcher therefore discards its connection after an error instead of using it again.
      if (PQstatus(c_) != CONNECTION_OK) PQreset(c_);  // the next request tries a fresh connection
      throw StoreError("store: " + why);
    }
    return r;
  }

 private:
  PGconn* c_;
};

class PostgresStore : public Store {
 public:
  explicit PostgresStore(const std::string& conninfo) : conninfo_(conninfo), db_(conninfo) {
    // Keeps the server from sending a notice for every table that exists already.
    db_.Run("SET client_min_messages = warning");
    // Several nodes may start at once: the schema is made under a lock.
    db_.Run("BEGIN");
    db_.Run("SELECT pg_advisory_xact_lock($1)", {P(kSchemaLock)});
    // PQexec is used directly because the schema is many statements in one string, and
    // PQexecParams accepts only one.
    Result r(PQexec(db_.get(), kSchema));
    if (PQresultStatus(r.raw()) != PGRES_COMMAND_OK) {
      // Taken before the ROLLBACK, whose own outcome would overwrite the message.
      std::string why = PQerrorMessage(db_.get());
      db_.Run("ROLLBACK");
      throw StoreError("store: cannot make the schema: " + why);
    }
    db_.Run("COMMIT");
  }

  ~PostgresStore() override { StopWatching(); }
  // Waits for the watcher thread to finish, so it must not be called from within the watcher
  // callback. Calling it again is harmless, since the thread is no longer joinable. The destructor
  // relies on it to end the thread before the members it uses go away.
  void StopWatching() override {
    stopping_ = true;
    if (watcher_.joinable()) watcher_.join();
  }

  // Returns false when the uid, email or Facebook id is already taken. An empty email or id is
  // stored as NULL, otherwise the second user without one would collide with the first.
  bool CreateUser(const UserRecord& u) override {
    std::lock_guard lock(mutex_);
    bool constraint = false;
    db_.Run("INSERT INTO users VALUES($1,$2,$3,$4,$5,$6)",
            {P(u.uid), u.email.empty() ? Null() : P(u.email), P(u.passwordHash),
             u.facebookId.empty() ? Null() : P(u.facebookId), P(u.displayName), P(u.photoUrl)},
            false, &constraint);
    return !constraint;
  }
  std::optional<UserRecord> FindUser(const std::string& uid) override { return FindBy("uid", uid); }
  std::optional<UserRecord> FindUserByEmail(const std::string& email) override { return FindBy("email", email); }
  std::optional<UserRecord> FindUserByFacebook(const std::string& id) override { return FindBy("facebook_id", id); }
  // An absent value leaves its column alone, while an empty string present in the optional is
  // written.
  void UpdateProfile(const std::string& uid, const std::optional<std::string>& name,
                     const std::optional<std::string>& photo) override {
    std::lock_guard lock(mutex_);
    if (name) db_.Run("UPDATE users SET display_name=$1 WHERE uid=$2", {P(*name), P(uid)});
    if (photo) db_.Run("UPDATE users SET photo_url=$1 WHERE uid=$2", {P(*photo), P(uid)});
  }

  // The key is hash and kind together, so the same hash may stand once for each kind. Putting it
  // again overwrites subject, session and expiry.
  void PutToken(const std::string& hash, TokenKind kind, const TokenRecord& t) override {
    std::lock_guard lock(mutex_);
    db_.Run("INSERT INTO tokens VALUES($1,$2,$3,$4,$5) ON CONFLICT(hash, kind) DO UPDATE SET subject=excluded.subject,"
            " session=excluded.session, expires=excluded.expires",
            {P(hash), P(int64_t(kind)), P(t.subject), P(t.session), P(t.expires)});
  }
  // Does not look at the expiry: a token past its time is still returned until it is purged, with
  // `expires` for the caller to compare.
  std::optional<TokenRecord> FindToken(const std::string& hash, TokenKind kind) override {
    std::lock_guard lock(mutex_);
    Result r = db_.Run("SELECT subject, session, expires FROM tokens WHERE hash=$1 AND kind=$2", {P(hash), P(int64_t(kind))});
    if (!r.Rows()) return std::nullopt;
    return TokenRecord{r.Text(0, 0), r.Text(0, 1), r.Int(0, 2)};
  }
  void DeleteSession(const std::string& session) override {
    std::lock_guard lock(mutex_);
    db_.Run("DELETE FROM tokens WHERE session=$1", {P(session)});
  }

  // A token that expires exactly at `now` is removed too.
  void PurgeExpiredTokens(int64_t now) override {
    std::lock_guard lock(mutex_);
    db_.Run("DELETE FROM tokens WHERE expires<=$1", {P(now)});
  }
  // Swaps a session's tokens for one new id token and one new refresh token in a single
  // transaction. A non-empty usedRefreshHash must still exist and is consumed; false means it was
  // already gone and nothing changed. An empty one skips that check.
  bool ReplaceSessionTokens(const std::string& session, const std::string& idHash, const TokenRecord& id,
                            const std::string& refreshHash, const TokenRecord& refresh,
                            const std::string& usedRefreshHash) override {
    std::lock_guard lock(mutex_);
    db_.Run("BEGIN");
    try {
      // Another node's refresh with the same token holds the row until it commits; then none is left here.
      if (!usedRefreshHash.empty() &&
          db_.Run("DELETE FROM tokens WHERE hash=$1 AND kind=$2 RETURNING hash",
                  {P(usedRefreshHash), P(int64_t(TokenKind::Refresh))}).Rows() == 0) {
        db_.Run("ROLLBACK");
        return false;
      }
      // Comes before the insert, as the new rows carry the same session and would be deleted with
      // the old ones.
      db_.Run("DELETE FROM tokens WHERE session=$1", {P(session)});
      db_.Run("INSERT INTO tokens VALUES($1,$2,$3,$4,$5),($6,$7,$8,$9,$10)",
              {P(idHash), P(int64_t(TokenKind::Id)), P(id.subject), P(id.session), P(id.expires), P(refreshHash),
               P(int64_t(TokenKind::Refresh)), P(refresh.subject), P(refresh.session), P(refresh.expires)});
      db_.Run("COMMIT");
      return true;
    } catch (...) {
      // Sent with PQexec rather than Run: a failing ROLLBACK would otherwise throw and hide the
      // original error.
      PQclear(PQexec(db_.get(), "ROLLBACK"));
      throw;
    }
  }

  Json ReadTree(const TreePath& path) override { return ReadTreeAt(path).first; }

  // One statement sees one snapshot: its rows hold exactly the logged changes up to the position.
  std::pair<Json, int64_t> ReadTreeAt(const TreePath& path) override {
    std::lock_guard lock(mutex_);
    std::string base = path.Text();
    // The left join yields a row even when nothing is stored at the path, so the position still
    // arrives. In the range, "0" is the byte right after "/": for base "a/b", the keys between
    // "a/b/" and "a/b0" include "a/b/c" but not "a/bc".
    Result r = base.empty()
                   ? db_.Run("WITH s AS (SELECT coalesce(max(seq), 0) AS m FROM tree_changes)"
                             " SELECT s.m, t.path, t.value FROM s LEFT JOIN tree t ON true ORDER BY t.path")
                   : db_.Run("WITH s AS (SELECT coalesce(max(seq), 0) AS m FROM tree_changes)"
                             " SELECT s.m, t.path, t.value FROM s LEFT JOIN tree t"
                             " ON t.path=$1 OR (t.path>$2 AND t.path<$3) ORDER BY t.path",
                             {P(base), P(base + "/"), P(base + "0")});
    int64_t position = r.Rows() ? r.Int(0, 0) : 0;
    std::vector<std::pair<std::string, std::string>> rows;
    // A NULL path marks the row that carries only the position.
    for (int i = 0; i < r.Rows(); ++i)
      if (!r.IsNull(i, 1)) rows.emplace_back(r.Text(i, 1), r.Text(i, 2));
    // Counts values AssembleTree could not read; they are logged and skipped, so one bad row does
    // not make the whole subtree unreadable.
    int broken = 0;
    Json value = AssembleTree(base, rows, broken);
    if (broken) engine::Log::Warning("store: skipped " + std::to_string(broken) + " unreadable values below \"" + base + "\"");
    return {std::move(value), position};
  }

  bool SharedByNodes() const override { return true; }

  // Applies the groups in order in one transaction, each behind its own savepoint. A group that
  // fails is undone as a whole and its error text goes into the slot with the same index; an error
  // outside the groups fills every slot.
  std::vector<std::string> WriteTreeGroups(const std::vector<std::vector<TreeWrite>>& groups) override {
    std::lock_guard lock(mutex_);
    std::vector<std::string> results(groups.size());
    try {
      db_.Run("BEGIN");
      // Held to the commit: a change log entry never commits after a later one.
      db_.Run("SELECT pg_advisory_xact_lock($1)", {P(kTreeWriteLock)});
      for (size_t i = 0; i < groups.size(); ++i) {
        // After an error PostgreSQL refuses further statements until a rollback. Going back to the
        // savepoint lets later groups continue: if the second of three fails, the first and third
        // still stand.
        db_.Run("SAVEPOINT g");
        try {
          for (auto& w : groups[i]) {
            TreeRowChanges c = RowChanges(w.path, w.value);
            // The old subtree goes first, so the new value replaces it instead of merging with it.
            if (c.base.empty()) db_.Run("DELETE FROM tree");
            else db_.Run("DELETE FROM tree WHERE path=$1 OR (path>$2 AND path<$3)", {P(c.base), P(c.base + "/"), P(c.base + "0")});
            // Values live in leaf rows, so a plain value stored at "a" has to go when "a/b" is
            // written; a path cannot be both a value and a parent.
            for (auto& a : c.ancestors) db_.Run("DELETE FROM tree WHERE path=$1", {P(a)});
            for (auto& [p, text] : c.leaves) db_.Run("INSERT INTO tree VALUES($1,$2)", {P(p), P(text)});
            // The written value is logged whole, and a JSON null becomes the text "null". That
            // keeps it distinct from SQL NULL, which Entry takes as a change without its value.
            db_.Run("INSERT INTO tree_changes(path, value) VALUES($1,$2)",
                    {P(c.base), P(w.value.dump(-1, ' ', false, Json::error_handler_t::replace))});
          }
          db_.Run("RELEASE g");
        } catch (const StoreError& e) {
          PQclear(PQexec(db_.get(), "ROLLBACK TO g; RELEASE g"));
          results[i] = e.what();
        }
      }
      // The log only needs to reach back as far as the slowest watcher.
      if (++writes_ % 1000 == 0) db_.Run("DELETE FROM tree_changes WHERE seq < (SELECT max(seq) - 100000 FROM tree_changes)");
      // PostgreSQL delivers the notification only at commit, so a woken watcher can already see
      // the new rows.
      db_.Run("NOTIFY tbm_wake");
      db_.Run("COMMIT");
    } catch (const StoreError& e) {
      PQclear(PQexec(db_.get(), "ROLLBACK"));
      // The rollback also undid groups that had gone through, so their empty results are
      // overwritten as well.
      for (auto& r : results) r = e.what();
    }
    return results;
  }

  void PutFile(const std::string& path, const std::string& owner, const std::string& bytes) override {
    std::lock_guard lock(mutex_);
    db_.Run("INSERT INTO files VALUES($1,$2,$3) ON CONFLICT(path) DO UPDATE SET owner=excluded.owner, bytes=excluded.bytes",
            {P(path), P(owner), Bytes(bytes)});
  }
  std::optional<std::string> GetFile(const std::string& path) override {
    std::lock_guard lock(mutex_);
    // The last argument asks for a binary result; as text, the bytes would arrive in escaped form.
    // An existing empty file gives an empty string, a missing one nullopt.
    Result r = db_.Run("SELECT bytes FROM files WHERE path=$1", {P(path)}, true);
    if (!r.Rows()) return std::nullopt;
    return r.Text(0, 0);
  }

  // Insert and wake-up share a transaction, so other nodes hear of the message only once it can be
  // read. The returned id is the position inboxes continue from.
  int64_t AddMessage(const std::string& to, const std::string& from, const Json& data) override {
    std::lock_guard lock(mutex_);
    db_.Run("BEGIN");
    try {
      Result r = db_.Run("INSERT INTO messages(addressee, sender, data) VALUES($1,$2,$3) RETURNING id",
                         {P(to), P(from), P(data.dump())});
      db_.Run("NOTIFY tbm_wake");
      db_.Run("COMMIT");
      return r.Int(0, 0);
    } catch (...) {
      PQclear(PQexec(db_.get(), "ROLLBACK"));
      throw;
    }
  }
  std::vector<StoredMessage> MessagesAfter(const std::string& to, int64_t afterId, int limit) override {
    std::lock_guard lock(mutex_);
    Result r = db_.Run("SELECT id, sender, data FROM messages WHERE addressee=$1 AND id>$2 ORDER BY id LIMIT $3",
                       {P(to), P(afterId), P(int64_t(limit))});
    std::vector<StoredMessage> out;
    for (int i = 0; i < r.Rows(); ++i) {
      std::string error;
      auto data = ParseJson(r.Text(i, 2), 4, error);
      // Unreadable data becomes an empty object instead of dropping the message, so its id is
      // still delivered and the inbox moves past it.
      out.push_back({r.Int(i, 0), r.Text(i, 1), data ? *data : Json::object()});
    }
    return out;
  }

  // Insert and comparison are one statement, so two nodes submitting at once cannot lose the
  // higher value. Sending 50 after 80 keeps and returns 80.
  int64_t SubmitScore(const std::string& board, const std::string& uid, int64_t value) override {
    std::lock_guard lock(mutex_);
    Result r = db_.Run("INSERT INTO scores VALUES($1,$2,$3) ON CONFLICT(board, uid) DO UPDATE SET"
                       " value=greatest(scores.value, excluded.value) RETURNING value",
                       {P(board), P(uid), P(value)});
    return r.Int(0, 0);
  }
  // Rank is one more than the number of strictly higher scores, so 90, 80, 80, 70 rank 1, 2, 2, 4.
  // Equal scores are listed by uid to keep the order stable. The games name is preferred, then the
  // account's display name, then an empty text.
  std::vector<ScoreRow> TopScores(const std::string& board, int count) override {
    std::lock_guard lock(mutex_);
    Result r = db_.Run(
        "SELECT s.uid, coalesce(g.display_name, u.display_name, ''), s.value,"
        " (SELECT count(*) FROM scores h WHERE h.board=s.board AND h.value>s.value) + 1"
        " FROM scores s LEFT JOIN games_players g ON g.uid=s.uid LEFT JOIN users u ON u.uid=s.uid"
        " WHERE s.board=$1 ORDER BY s.value DESC, s.uid COLLATE \"C\" LIMIT $2",
        {P(board), P(int64_t(count))});
    std::vector<ScoreRow> out;
    for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Int(i, 3), r.Text(i, 0), r.Text(i, 1), r.Int(i, 2)});
    return out;
  }
  // Uses the same rank rule as TopScores, so both agree on unchanged scores. The name is left
  // empty in this row.
  std::optional<ScoreRow> OwnScore(const std::string& board, const std::string& uid) override {
    std::lock_guard lock(mutex_);
    Result r = db_.Run("SELECT s.value, (SELECT count(*) FROM scores h WHERE h.board=s.board AND h.value>s.value) + 1"
                       " FROM scores s WHERE s.board=$1 AND s.uid=$2",
                       {P(board), P(uid)});
    if (!r.Rows()) return std::nullopt;
    return ScoreRow{r.Int(0, 1), uid, "", r.Int(0, 0)};
  }

  void SetGamesPlayer(const std::string& uid, const GamesPlayer& p) override {
    std::lock_guard lock(mutex_);
    db_.Run("INSERT INTO games_players VALUES($1,$2,$3) ON CONFLICT(uid) DO UPDATE SET"
            " display_name=excluded.display_name, image_url=excluded.image_url",
            {P(uid), P(p.displayName), P(p.imageUrl)});
  }
  std::optional<GamesPlayer> GetGamesPlayer(const std::string& uid) override {
    std::lock_guard lock(mutex_);
    Result r = db_.Run("SELECT display_name, image_url FROM games_players WHERE uid=$1", {P(uid)});
    if (!r.Rows()) return std::nullopt;
    return GamesPlayer{r.Text(0, 0), r.Text(0, 1)};
  }

  // Keyed by address and port: a node that reports again renews its expiry and lobby list instead
  // of adding a row.
  void PutRoomNode(const RoomNodeRecord& n) override {
    std::lock_guard lock(mutex_);
    db_.Run("INSERT INTO room_nodes VALUES($1,$2,$3,$4) ON CONFLICT(address, port) DO UPDATE SET"
            " lobby_rooms=excluded.lobby_rooms, expires=excluded.expires",
            {P(n.address), P(n.port), P(n.lobbyRooms), P(n.expires)});
  }
  std::vector<RoomNodeRecord> LiveRoomNodes(int64_t now) override {
    std::lock_guard lock(mutex_);
    // Reading also cleans up: expired nodes are deleted first, so the query below needs no time
    // condition.
    db_.Run("DELETE FROM room_nodes WHERE expires<=$1", {P(now)});
    Result r = db_.Run("SELECT address, port, lobby_rooms, expires FROM room_nodes"
                       " ORDER BY address COLLATE \"C\", port", {});
    std::vector<RoomNodeRecord> out;
    for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Text(i, 0), r.Int(i, 1), r.Text(i, 2), r.Int(i, 3)});
    return out;
  }

  // A challenger has at most one challenge; a new one replaces the old together with its time.
  void SetChallenge(const std::string& challenger, const std::string& challenged, int64_t at) override {
    std::lock_guard lock(mutex_);
    db_.Run("INSERT INTO challenges VALUES($1,$2,$3) ON CONFLICT(challenger) DO UPDATE SET"
            " challenged=excluded.challenged, at=excluded.at",
            {P(challenger), P(challenged), P(at)});
  }
  std::optional<std::pair<std::string, int64_t>> GetChallenge(const std::string& challenger) override {
    std::lock_guard lock(mutex_);
    Result r = db_.Run("SELECT challenged, at FROM challenges WHERE challenger=$1", {P(challenger)});
    if (!r.Rows()) return std::nullopt;
    return std::make_pair(r.Text(0, 0), r.Int(0, 1));
  }

  // The position is read before the thread starts, so changes committed after this call returns
  // are not skipped while it connects. Call it once: assigning to a std::thread that is still
  // joinable ends the program.
  void WatchChanges(ChangeWatcher watcher) override {
    int64_t from;
    {
      std::lock_guard lock(mutex_);
      from = db_.Run("SELECT coalesce(max(seq), 0) FROM tree_changes").Int(0, 0);
    }
    watcher_ = std::thread([this, watcher = std::move(watcher), from]() mutable { Watch(watcher, from); });
  }

 private:
  // The column name is pasted into the SQL, so it must be a fixed name from this class; the key
  // goes as a parameter. NULL email and Facebook id come back as empty strings, the reverse of
  // CreateUser.
  std::optional<UserRecord> FindBy(const char* column, const std::string& key) {
    std::lock_guard lock(mutex_);
    std::string sql = std::string("SELECT uid, coalesce(email,''), password_hash, coalesce(facebook_id,''),"
                                  " display_name, photo_url FROM users WHERE ") + column + "=$1";
    Result r = db_.Run(sql.c_str(), {P(key)});
    if (!r.Rows()) return std::nullopt;
    return UserRecord{r.Text(0, 0), r.Text(0, 1), r.Text(0, 2), r.Text(0, 3), r.Text(0, 4), r.Text(0, 5)};
  }

  // A log entry as the watcher hands it on; one whose write cannot be read back
  // is left to a fresh read of its path.
  static TreeChange Entry(const Result& r, int row) {
    TreeChange change{r.Int(row, 0), r.Text(row, 1), std::nullopt};
    // Returned without a write, which tells the receiver to read the path itself.
    if (r.IsNull(row, 2)) return change;
    std::string error;
    auto path = ParseTreePath(change.path, error);
    std::optional<Json> value;
    if (path) value = ParseJson(r.Text(row, 2), kLoggedValueDepth, error);
    if (path && value) change.write = TreeWrite{std::move(*path), std::move(*value)};
    else engine::Log::Warning("store: change " + std::to_string(change.seq) + " is unreadable (" + error + "); reading its path again");
    return change;
  }

  // The watcher's own connection: LISTEN, then read the change log on every
  // wake-up (and once a second, in case one went missing).
  void Watch(ChangeWatcher& watcher, int64_t seen) {
    std::unique_ptr<Connection> c;
    int idle = 0;
    bool more = false;  // the last read was full: read on at once
    while (!stopping_) {
      try {
        if (!c) {
          c = std::make_unique<Connection>(conninfo_);
          // Comes before the first read of the log, so a change committed between the two still
          // causes a wake-up.
          c->Run("LISTEN tbm_wake");
        }
        if (!more) {
          pollfd p{PQsocket(c->get()), POLLIN, 0};
          poll(&p, 1, 100);  // short, so that stopping is quick
        }
        // PQnotifies only hands out what has already been read from the socket, so the input is
        // taken in first.
        PQconsumeInput(c->get());
        bool woken = false;
        while (PGnotify* n = PQnotifies(c->get())) {
          woken = true;
          PQfreemem(n);
        }
        // Quiet rounds last about 100 ms, so the tenth one reads the log anyway, which gives the
        // once-a-second check.
        if (!woken && !more && ++idle < 10) continue;
        idle = 0;
        Result r = c->Run("SELECT seq, path, value FROM tree_changes WHERE seq>$1 ORDER BY seq LIMIT $2",
                          {P(seen), P(int64_t(kChangesPerRead))});
        // A read of exactly 10000 rows may have left some behind, so the next round skips the
        // wait; if none remain, it comes back empty and waiting resumes.
        more = r.Rows() == kChangesPerRead;
        std::vector<TreeChange> changes;
        for (int i = 0; i < r.Rows(); ++i) changes.push_back(Entry(r, i));
        if (!changes.empty()) seen = changes.back().seq;
        // A wake-up without tree changes is still passed on, because AddMessage sends the same
        // notification.
        if (!changes.empty() || woken) watcher(changes, woken);
      } catch (const StoreError& e) {
        engine::Log::Warning(std::string("store: change watcher: ") + e.what());
        // The next round connects and listens anew, and `seen` is kept, so reading resumes where
        // it stopped.
        c.reset();
        // Waits a second before trying again, in short slices so that StopWatching is not held up.
        for (int i = 0; i < 10 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
  }

  std::string conninfo_;
  Connection db_;
  // Guards db_ and writes_. Methods hold it from BEGIN to COMMIT, so another thread's statements
  // cannot slip into an open transaction.
  std::mutex mutex_;
  // Atomic because StopWatching sets it while the watcher thread reads it without the mutex.
  std::atomic<bool> stopping_{false};
  std::thread watcher_;
  uint64_t writes_ = 0;
};

}  // namespace

// Connects and prepares the schema before returning, and raises StoreError if either fails.
// Watching begins only with WatchChanges.
std::unique_ptr<Store> OpenPostgresStore(const std::string& conninfo) {
  return std::make_unique<PostgresStore>(conninfo);
}

}  // namespace backend
