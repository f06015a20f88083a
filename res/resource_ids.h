/* Ids of the module's resources, shared by the resource script and the code
   that loads them; plain defines so that the resource compiler reads them. */
#pragma once

#define IDB_BRANCH 3002 /* default bitmap of a branch */
#define IDB_GAME 3003   /* default bitmap of a game */
#define IDB_ROOT 3005   /* default bitmap of a tree root */
#define IDB_ZONE 3006   /* bitmap of a zone */
#define IDB_WEB 3007    /* default bitmap of a web link; also web-room games */
#define IDI_PANEL 3008  /* the panel's icon, for the tree page's image list */
#define IDB_ROOM 3009   /* default bitmap of a room */
