#pragma once
// Where the backend keeps its records. Every call that returns without an
// error has reached stable storage; a failure raises StoreError.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "backend/JsonInput.h"
#include "backend/TreePath.h"

namespace backend {

class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct UserRecord {
  std::string uid;
  std::string email;  // empty for a Facebook-only account
  std::string passwordHash;
  std::string facebookId;
  std::string displayName;
  std::string photoUrl;
};

enum class TokenKind { Id = 1, Refresh = 2, Facebook = 3 };

struct TokenRecord {
  std::string subject;  // a uid, or a Facebook test user's id
  std::string session;
  int64_t expires = 0;  // seconds since the epoch
};

struct TreeWrite {
  TreePath path;
  Json value;  // null deletes
};

// One entry of a shared store's change log. An entry logged before writes were
// kept whole has only its path: whoever follows it reads the value again.
struct TreeChange {
  int64_t seq = 0;
  std::string path;
  std::optional<TreeWrite> write;
};

struct StoredMessage {
  int64_t id = 0;
  std::string sender;
  Json data;
};

struct ScoreRow {
  int64_t rank = 0;
  std::string uid;
  std::string playerName;
  int64_t value = 0;
};

struct GamesPlayer {
  std::string displayName;
  std::string imageUrl;
};

// A room server of the game as it last reported in: where players reach it, the
// rooms its lobbies list (JSON text: {lobby: [[name, max, count, open], ...]}), and
// until when that report holds (seconds since the epoch).
struct RoomNodeRecord {
  std::string address;
  int64_t port = 0;
  std::string lobbyRooms;
  int64_t expires = 0;
};

class Store {
 public:
  virtual ~Store() = default;

  // False when the e-mail address or Facebook id is already taken.
  virtual bool CreateUser(const UserRecord& user) = 0;
  virtual std::optional<UserRecord> FindUser(const std::string& uid) = 0;
  virtual std::optional<UserRecord> FindUserByEmail(const std::string& email) = 0;
  virtual std::optional<UserRecord> FindUserByFacebook(const std::string& facebookId) = 0;
  virtual void UpdateProfile(const std::string& uid, const std::optional<std::string>& displayName,
                             const std::optional<std::string>& photoUrl) = 0;

  // Tokens are kept by the hash of their text only.
  virtual void PutToken(const std::string& hash, TokenKind kind, const TokenRecord& token) = 0;
  virtual std::optional<TokenRecord> FindToken(const std::string& hash, TokenKind kind) = 0;
  virtual void DeleteSession(const std::string& session) = 0;
  // Forgets tokens that have run out by `now`.
  virtual void PurgeExpiredTokens(int64_t now) = 0;
  // In one durable step: the session's old tokens go, these two come. With
  // `usedRefreshHash` (a refresh), only while that refresh token is still stored:
  // false, and nothing changed, when another refresh used it first.
  virtual bool ReplaceSessionTokens(const std::string& session, const std::string& idHash, const TokenRecord& id,
                                    const std::string& refreshHash, const TokenRecord& refresh,
                                    const std::string& usedRefreshHash = "") = 0;

  // The value at `path` (objects assembled from their leaves), null when absent.
  virtual Json ReadTree(const TreePath& path) = 0;
  // Groups of writes in one durable step (one commit for many writers), in
  // order; each group whole or not at all. Per group: "" or why it failed.
  virtual std::vector<std::string> WriteTreeGroups(const std::vector<std::vector<TreeWrite>>& groups) = 0;
  void WriteTree(const std::vector<TreeWrite>& writes) {
    std::string error = WriteTreeGroups({writes}).at(0);
    if (!error.empty()) throw StoreError(error);
  }

  virtual void PutFile(const std::string& path, const std::string& owner, const std::string& bytes) = 0;
  virtual std::optional<std::string> GetFile(const std::string& path) = 0;

  virtual int64_t AddMessage(const std::string& to, const std::string& from, const Json& data) = 0;
  virtual std::vector<StoredMessage> MessagesAfter(const std::string& to, int64_t afterId, int limit) = 0;

  // Keeps the higher of the stored and the given value; returns the best.
  virtual int64_t SubmitScore(const std::string& board, const std::string& uid, int64_t value) = 0;
  virtual std::vector<ScoreRow> TopScores(const std::string& board, int count) = 0;
  virtual std::optional<ScoreRow> OwnScore(const std::string& board, const std::string& uid) = 0;

  virtual void SetGamesPlayer(const std::string& uid, const GamesPlayer& player) = 0;
  virtual std::optional<GamesPlayer> GetGamesPlayer(const std::string& uid) = 0;

  // The last challenge a player wrote: whom, and when (seconds since the epoch).
  virtual void SetChallenge(const std::string& challenger, const std::string& challenged, int64_t at) = 0;
  virtual std::optional<std::pair<std::string, int64_t>> GetChallenge(const std::string& challenger) = 0;

  // The directory of room servers: each reports in, replacing its last report.
  virtual void PutRoomNode(const RoomNodeRecord& node) = 0;
  // The nodes whose report still holds at `now`, by address and port; forgets the others.
  virtual std::vector<RoomNodeRecord> LiveRoomNodes(int64_t now) = 0;

  // The value at `path` with the change log position it includes, read at one
  // instant; a store without a change log gives position 0.
  virtual std::pair<Json, int64_t> ReadTreeAt(const TreePath& path) { return {ReadTree(path), 0}; }

  // True when other backend nodes write to the same store: then every node, the
  // writer too, hears each tree change from the change log, in commit order.
  virtual bool SharedByNodes() const { return false; }
  // Stores shared by several backend nodes report every tree change committed,
  // in order, and whether messages may have arrived. Called on a thread of the store.
  using ChangeWatcher = std::function<void(const std::vector<TreeChange>& changes, bool messages)>;
  virtual void WatchChanges(ChangeWatcher) {}
  // Ends the watching thread; no watcher call runs after this returns.
  virtual void StopWatching() {}
};

// SQLite in WAL mode with synchronous=FULL; `file` empty opens an in-memory store.
std::unique_ptr<Store> OpenSqliteStore(const std::string& file);
// PostgreSQL, for several backend nodes on one database ("host=/run/pg dbname=tbm").
std::unique_ptr<Store> OpenPostgresStore(const std::string& conninfo);

}  // namespace backend
