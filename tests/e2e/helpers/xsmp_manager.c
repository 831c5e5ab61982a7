// SPDX-License-Identifier: GPL-3.0-or-later
// A minimal X session manager on libSM's server side, for the log-out test. It prints its
// SESSION_MANAGER address, then one line per event: "registered", "property NAME VALUE..."
// (list values separated by a tab), "done 1|0" after a client's SaveYourselfDone, "interact"
// when it grants a client's request to interact, "interact-done", "die", "closed".
// Commands on standard input: "logout" asks every client to save for a shutdown (global and
// local, no interaction); "logout-errors" does the same but lets a client interact to report
// errors; "die" then ends every client that has saved, so the test reads the file between the
// save and the end; "quit" ends the manager.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>

// Connections beyond this number are closed right after they are accepted.
#define MAX_CONNS 16

// The two lists are unordered: removal moves the last element into the gap.
static IceConn conns[MAX_CONNS];
static int connCount;
static SmsConn clients[MAX_CONNS];
static int clientCount;
// Set by the first log-out command and never cleared; it changes how SaveYourselfDone answers.
static int shuttingDown;

static void RemoveClient(SmsConn c) {
  for (int i = 0; i < clientCount; ++i)
    if (clients[i] == c) clients[i] = clients[--clientCount];
}

static Status RegisterClient(SmsConn c, SmPointer data, char* previousId) {
  (void)data;
  // A restored client signs on under the id it had; every other one gets a new id.
  char* id = previousId ? previousId : SmsGenerateClientID(c);
  SmsRegisterClientReply(c, id);
  clients[clientCount++] = c;
  printf("registered %s%s\n", id, previousId ? " again" : "");
  free(id);
  // Every new client saves its state once, as the protocol asks.
  SmsSaveYourself(c, SmSaveLocal, False, SmInteractStyleNone, False);
  return 1;
}

// Grants the request at once, without queuing clients that ask at the same time.
static void InteractRequest(SmsConn c, SmPointer d, int t) {
  (void)d, (void)t;
  printf("interact\n");
  SmsInteract(c);
}
static void InteractDone(SmsConn c, SmPointer d, Bool x) {
  (void)c, (void)d, (void)x;
  printf("interact-done\n");
}
// A client's own request for a save is ignored; saves start at registration or on a log-out
// command.
static void SaveYourselfRequest(SmsConn c, SmPointer d, int t, Bool s, int i, Bool f, Bool g) {
  (void)c, (void)d, (void)t, (void)s, (void)i, (void)f, (void)g;
}
// Phase two is granted immediately, without waiting for other clients to finish phase one.
static void SaveYourselfPhase2Request(SmsConn c, SmPointer d) {
  SmsSaveYourselfPhase2(c);
  (void)d;
}

static void SaveYourselfDone(SmsConn c, SmPointer d, Bool success) {
  (void)d;
  printf("done %d\n", success ? 1 : 0);
  // Outside a shutdown this releases the client to carry on. During one it is held back, so the
  // client stays in its saved state until "die" arrives.
  if (!shuttingDown) SmsSaveComplete(c);
}

// Runs when a client closes its session properly. The ICE connection is fetched before SmsCleanUp
// frees the client object it is read from. With shutdown negotiation off, IceCloseConnection
// closes without first asking the other side. Both lists drop their entry, so the main loop no
// longer touches freed objects.
static void CloseConnection(SmsConn c, SmPointer d, int count, char** reasons) {
  (void)d;
  SmFreeReasons(count, reasons);
  RemoveClient(c);
  IceConn ice = SmsGetIceConnection(c);
  SmsCleanUp(c);
  IceSetShutdownNegotiation(ice, False);
  IceCloseConnection(ice);
  for (int i = 0; i < connCount; ++i)
    if (conns[i] == ice) conns[i] = conns[--connCount];
  printf("closed\n");
}

// Prints the properties and keeps none of them. The array, and each property in it, belongs to
// this callback and has to be freed.
static void SetProperties(SmsConn c, SmPointer d, int count, SmProp** props) {
  (void)c, (void)d;
  for (int i = 0; i < count; ++i) {
    printf("property %s", props[i]->name);
    for (int v = 0; v < props[i]->num_vals; ++v) {
      // A CARD8 value is a single byte and is printed as a number: byte 2 becomes "2". Other
      // values are printed by their length, since they need not end in a zero byte.
      if (strcmp(props[i]->type, SmCARD8) == 0)
        printf("%c%d", v ? '\t' : ' ', *(unsigned char*)props[i]->vals[v].value);
      else
        printf("%c%.*s", v ? '\t' : ' ', props[i]->vals[v].length,
               (const char*)props[i]->vals[v].value);
    }
    printf("\n");
    SmFreeProperty(props[i]);
  }
  free(props);
}

static void DeleteProperties(SmsConn c, SmPointer d, int count, char** names) {
  (void)c, (void)d;
  for (int i = 0; i < count; ++i) free(names[i]);
  free(names);
}

static void GetProperties(SmsConn c, SmPointer d) {
  (void)d;
  // Nothing is stored, so the answer is an empty list.
  SmsReturnProperties(c, 0, NULL);
}

static Status NewClient(SmsConn c, SmPointer data, unsigned long* mask, SmsCallbacks* cb,
                        char** failure) {
  (void)c, (void)data, (void)failure;
  *mask = 0;
// Sets a callback together with its mask bit, because libSM learns from the mask which fields are
// filled in.
#define SET(proc, field, fn) \
  *mask |= proc;             \
  cb->field.callback = fn;   \
  cb->field.manager_data = NULL;
  SET(SmsRegisterClientProcMask, register_client, RegisterClient)
  SET(SmsInteractRequestProcMask, interact_request, InteractRequest)
  SET(SmsInteractDoneProcMask, interact_done, InteractDone)
  SET(SmsSaveYourselfRequestProcMask, save_yourself_request, SaveYourselfRequest)
  SET(SmsSaveYourselfP2RequestProcMask, save_yourself_phase2_request, SaveYourselfPhase2Request)
  SET(SmsSaveYourselfDoneProcMask, save_yourself_done, SaveYourselfDone)
  SET(SmsCloseConnectionProcMask, close_connection, CloseConnection)
  SET(SmsSetPropertiesProcMask, set_properties, SetProperties)
  SET(SmsDeletePropertiesProcMask, delete_properties, DeleteProperties)
  SET(SmsGetPropertiesProcMask, get_properties, GetProperties)
#undef SET
  return 1;
}

// Accepts every host, so a test client needs no authentication data. It serves both the session
// protocol and the ICE listeners.
static Bool AnyHost(char* hostname) {
  (void)hostname;
  return True;
}

int main(void) {
  // Unbuffered output lets the test see each line as soon as it is printed.
  setvbuf(stdout, NULL, _IONBF, 0);
  char error[256];
  if (!SmsInitialize("zumbrelo-test", "1", NewClient, NULL, AnyHost, sizeof error, error)) {
    fprintf(stderr, "SmsInitialize: %s\n", error);
    return 1;
  }
  int listenCount = 0;
  IceListenObj* listeners = NULL;
  if (!IceListenForConnections(&listenCount, &listeners, sizeof error, error)) {
    fprintf(stderr, "IceListenForConnections: %s\n", error);
    return 1;
  }
  for (int i = 0; i < listenCount; ++i) IceSetHostBasedAuthProc(listeners[i], AnyHost);
  char* ids = IceComposeNetworkIdList(listenCount, listeners);
  // The ID list names all listeners; a client started with it in its environment finds this
  // manager.
  printf("SESSION_MANAGER=%s\n", ids);
  free(ids);

  for (;;) {
    // select overwrites the set, so it is rebuilt each round from standard input, the listeners
    // and the open connections.
    fd_set read;
    FD_ZERO(&read);
    FD_SET(0, &read);
    int top = 0;
    for (int i = 0; i < listenCount; ++i) {
      int fd = IceGetListenConnectionNumber(listeners[i]);
      FD_SET(fd, &read);
      if (fd > top) top = fd;
    }
    for (int i = 0; i < connCount; ++i) {
      int fd = IceConnectionNumber(conns[i]);
      FD_SET(fd, &read);
      if (fd > top) top = fd;
    }
    if (select(top + 1, &read, NULL, NULL, NULL) < 0) continue;
    if (FD_ISSET(0, &read)) {
      char line[64];
      // End of input counts as "quit", so the manager does not outlive the test that drives it.
      if (!fgets(line, sizeof line, stdin) || strncmp(line, "quit", 4) == 0) return 0;
      if (strncmp(line, "logout", 6) == 0) {
        // Both commands begin with "logout"; the longer name decides whether clients may interact
        // to report errors.
        const int style =
            strncmp(line, "logout-errors", 13) == 0 ? SmInteractStyleErrors : SmInteractStyleNone;
        // Set before the requests go out, so that the answers are already treated as part of a
        // shutdown.
        shuttingDown = 1;
        for (int i = 0; i < clientCount; ++i)
          SmsSaveYourself(clients[i], SmSaveBoth, True, style, False);
      } else if (strncmp(line, "die", 3) == 0) {
        for (int i = 0; i < clientCount; ++i) SmsDie(clients[i]);
        printf("die\n");
      }
    }
    for (int i = 0; i < listenCount; ++i) {
      if (!FD_ISSET(IceGetListenConnectionNumber(listeners[i]), &read)) continue;
      IceAcceptStatus status;
      IceConn conn = IceAcceptConnection(listeners[i], &status);
      if (!conn || status != IceAcceptSuccess) continue;
      IceConnectStatus cs;
      // A new connection is pending until the ICE handshake ends, so messages are processed here
      // until it is accepted or rejected. Other clients wait meanwhile.
      while ((cs = IceConnectionStatus(conn)) == IceConnectPending)
        if (IceProcessMessages(conn, NULL, NULL) == IceProcessMessagesIOError) break;
      if (cs == IceConnectAccepted && connCount < MAX_CONNS)
        conns[connCount++] = conn;
      else
        IceCloseConnection(conn);
    }
    for (int i = 0; i < connCount; ++i) {
      IceConn conn = conns[i];
      if (!FD_ISSET(IceConnectionNumber(conn), &read)) continue;
      // Handles a connection that broke without a proper close; CloseConnection covers the proper
      // one. The object is gone and the list has changed, so the loop stops here and select
      // reports the remaining connections again.
      if (IceProcessMessages(conn, NULL, NULL) == IceProcessMessagesIOError) {
        IceSetShutdownNegotiation(conn, False);
        IceCloseConnection(conn);
        for (int j = 0; j < connCount; ++j)
          if (conns[j] == conn) conns[j] = conns[--connCount];
        printf("closed\n");
        break;
      }
    }
  }
}
