#pragma once
// "room-demo": two game processes meeting in a room through the room service. Started
// with --room-demo ROOM, the run signs in to the backend, connects with its ID token
// through the network scene's RoomConnector, joins the lobby and the room ROOM,
// publishes its player properties ("id" its user id, "name", "hearts") and sends the
// other player a progress call, its attack and defence choices and a round result
// (the custom wire types); then it waits for the other player's. Each side logs
// "Room demo: ..." lines and quits once both ways arrived; it fails with one line
// otherwise (30 s at most).
#include <string>

void SetRoomDemoRoom(const std::string& room);
void RegisterRoomDemoScene();
