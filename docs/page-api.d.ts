// The shell's page API, as pages see it. See page-api.md for what each call does and which
// calls the Orvantis permissions refuse.

export interface Size { width: number; height: number }
export interface Position { x: number; y: number }
export interface Monitor { name: string; position: Position; size: Size; scaleFactor: number }
export interface EventMessage<T = unknown> { event: string; id: number; payload: T }
export type Unlisten = () => Promise<void>;
export type Handler<T = unknown> = (message: EventMessage<T>) => void;

export interface Core {
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  listen<T = unknown>(event: string, handler: Handler<T>, options?: { target?: string }): Promise<Unlisten>;
  once<T = unknown>(event: string, handler: Handler<T>, options?: { target?: string }): Promise<Unlisten>;
  emit(event: string, payload?: unknown): Promise<void>;
  emitTo(target: string, event: string, payload?: unknown): Promise<void>;
}

export interface OsFacts {
  eol: string; type: string; platform: string; family: string;
  version: string; arch: string; exeExtension: string;
}

export interface WindowApi {
  close(label?: string): Promise<null>;
  minimize(label?: string): Promise<null>;
  setFocus(label?: string): Promise<null>;
  toggleMaximize(label?: string): Promise<null>;
  startDragging(label?: string): Promise<null>;
  title(label?: string): Promise<string>;
  theme(label?: string): Promise<'light' | 'dark'>;
  scaleFactor(label?: string): Promise<number>;
  innerSize(label?: string): Promise<Size>;
  outerSize(label?: string): Promise<Size>;
  innerPosition(label?: string): Promise<Position>;
  outerPosition(label?: string): Promise<Position>;
  isVisible(label?: string): Promise<boolean>;
  isFocused(label?: string): Promise<boolean>;
  isMaximized(label?: string): Promise<boolean>;
  isMinimized(label?: string): Promise<boolean>;
  isFullscreen(label?: string): Promise<boolean>;
  isResizable(label?: string): Promise<boolean>;
  isMaximizable(label?: string): Promise<boolean>;
  isMinimizable(label?: string): Promise<boolean>;
  isClosable(label?: string): Promise<boolean>;
  isDecorated(label?: string): Promise<boolean>;
  isEnabled(label?: string): Promise<boolean>;
  isAlwaysOnTop(label?: string): Promise<boolean>;
  currentMonitor(label?: string): Promise<Monitor | null>;
  primaryMonitor(label?: string): Promise<Monitor | null>;
  availableMonitors(label?: string): Promise<Monitor[]>;
  monitorFromPoint(x: number, y: number, label?: string): Promise<Monitor | null>;
  cursorPosition(label?: string): Promise<Position>;
  getAll(): Promise<string[]>;
  /** Not supported on Linux: always rejects. */
  activityName(label?: string): Promise<never>;
  /** Not supported on Linux: always rejects. */
  sceneIdentifier(label?: string): Promise<never>;
  /** Refused by the Orvantis permissions. */
  setTitle(title: string, label?: string): Promise<never>;
  /** Refused by the Orvantis permissions. */
  setSize(size: Size, label?: string): Promise<never>;
  /** Refused by the Orvantis permissions. */
  setPosition(position: Position, label?: string): Promise<never>;
}

export type DirectoryName =
  | 'home' | 'config' | 'data' | 'localData' | 'cache' | 'temp' | 'runtime' | 'executable' | 'font'
  | 'audio' | 'desktop' | 'document' | 'download' | 'picture' | 'public' | 'template' | 'video'
  | 'appConfig' | 'appData' | 'appLocalData' | 'appCache' | 'appLog';

export interface OpenDialogOptions {
  title?: string;
  multiple?: boolean;
  directory?: boolean;
  defaultPath?: string;
  filters?: { name: string; extensions: string[] }[];
}

export interface NotificationOptions { title: string; body?: string; icon?: string }

export type ResourceId = number;
export type MenuKind = 'Menu' | 'Submenu' | 'MenuItem' | 'Check' | 'Icon' | 'Predefined';
export type PredefinedItem =
  | 'Separator' | 'About' | 'Hide' | 'Quit' | 'Undo' | 'Redo' | 'Cut' | 'Copy' | 'Paste' | 'SelectAll'
  | 'Minimize' | 'CloseWindow';
export interface MenuOptions {
  id?: string;
  text?: string;
  enabled?: boolean;
  /** Check items. */
  checked?: boolean;
  /** MenuItem, Check and Icon items, as "CmdOrCtrl+Shift+O". */
  accelerator?: string;
  /** Icon items: an image id. */
  icon?: ResourceId;
  /** Predefined items: which one. */
  item?: PredefinedItem;
  /** Menu and Submenu: item ids. */
  items?: ResourceId[];
}
/** An item as the list calls return it; `rid` is the page's to close. */
export interface MenuEntry { rid: ResourceId; kind: MenuKind; id: string }

export interface TrayOptions {
  /** Unique among the open trays; "tray-<rid>" when not given. */
  id?: string;
  /** An image id. */
  icon?: ResourceId;
  /** A Menu or Submenu id. */
  menu?: ResourceId;
  title?: string;
  tooltip?: string;
  /** Whether a primary click opens the menu (when there is one) instead of reaching the page; on by default. */
  menuOnLeftClick?: boolean;
}
/** A click on a tray icon ("webshell://tray-event"). */
export interface TrayEvent {
  id: string;
  rid: ResourceId;
  type: 'Activate' | 'SecondaryActivate' | 'ContextMenu';
  position: Position;
}

export interface GlobalApi {
  invoke: Core['invoke'];
  event: Pick<Core, 'listen' | 'once' | 'emit' | 'emitTo'>;
  app: {
    name(): Promise<string>;
    version(): Promise<string>;
    identifier(): Promise<string>;
    webshellVersion(): Promise<string>;
    bundleType(): Promise<'deb' | null>;
    supportsMultipleWindows(): Promise<boolean>;
  };
  window: WindowApi;
  webview: {
    getAll(): Promise<{ label: string; windowLabel: string }[]>;
    size(label?: string): Promise<Size>;
    position(label?: string): Promise<Position>;
    toggleDevtools(label?: string): Promise<null>;
  };
  path: {
    join(...paths: string[]): Promise<string>;
    resolve(...paths: string[]): Promise<string>;
    normalize(path: string): Promise<string>;
    dirname(path: string): Promise<string>;
    basename(path: string, ext?: string): Promise<string>;
    extname(path: string): Promise<string>;
    isAbsolute(path: string): Promise<boolean>;
    directory(name: DirectoryName, path?: string): Promise<string>;
  };
  resources: {
    close(rid: ResourceId): Promise<null>;
  };
  image: {
    new(rgba: ArrayLike<number>, width: number, height: number): Promise<ResourceId>;
    fromBytes(bytes: ArrayLike<number>): Promise<ResourceId>;
    fromPath(path: string): Promise<ResourceId>;
    rgba(rid: ResourceId): Promise<number[]>;
    size(rid: ResourceId): Promise<Size>;
  };
  menu: {
    new(kind: MenuKind, options?: MenuOptions): Promise<[ResourceId, string]>;
    createDefault(): Promise<[ResourceId, string]>;
    append(rid: ResourceId, items: ResourceId[]): Promise<null>;
    prepend(rid: ResourceId, items: ResourceId[]): Promise<null>;
    insert(rid: ResourceId, items: ResourceId[], position: number): Promise<null>;
    remove(rid: ResourceId, item: ResourceId): Promise<null>;
    removeAt(rid: ResourceId, position: number): Promise<MenuEntry | null>;
    items(rid: ResourceId): Promise<MenuEntry[]>;
    get(rid: ResourceId, id: string): Promise<MenuEntry | null>;
    text(rid: ResourceId): Promise<string>;
    setText(rid: ResourceId, text: string): Promise<null>;
    isEnabled(rid: ResourceId): Promise<boolean>;
    setEnabled(rid: ResourceId, enabled: boolean): Promise<null>;
    isChecked(rid: ResourceId): Promise<boolean>;
    setChecked(rid: ResourceId, checked: boolean): Promise<null>;
    setAccelerator(rid: ResourceId, accelerator: string | null): Promise<null>;
    setIcon(rid: ResourceId, icon: ResourceId | null): Promise<null>;
    popup(rid: ResourceId, at?: Position, window?: string): Promise<null>;
    setAsAppMenu(rid: ResourceId): Promise<null>;
    /** On Linux the same as setAsAppMenu: every window shows the one application menu. */
    setAsWindowMenu(rid: ResourceId, window?: string): Promise<null>;
    /** Not supported on Linux: always rejects. */
    setAsHelpMenuForNSApp(rid: ResourceId): Promise<never>;
    /** Not supported on Linux: always rejects. */
    setAsWindowsMenuForNSApp(rid: ResourceId): Promise<never>;
    /** The page's own items, when chosen ("webshell://menu-event"): the handler gets the id. */
    onActivated(handler: (id: string) => void): Promise<Unlisten>;
  };
  tray: {
    /** Resolves once the status area shows the icon; rejects where the desktop has none. */
    new(options?: TrayOptions): Promise<[ResourceId, string]>;
    getById(id: string): Promise<ResourceId | null>;
    removeById(id: string): Promise<boolean>;
    setIcon(rid: ResourceId, icon: ResourceId | null): Promise<null>;
    /** Not supported on Linux: always rejects. */
    setIconAsTemplate(rid: ResourceId, asTemplate: boolean): Promise<never>;
    /** Sets the icon; `asTemplate` changes nothing on Linux. */
    setIconWithAsTemplate(rid: ResourceId, icon: ResourceId | null, asTemplate: boolean): Promise<null>;
    setMenu(rid: ResourceId, menu: ResourceId | null): Promise<null>;
    setTitle(rid: ResourceId, title: string | null): Promise<null>;
    setTooltip(rid: ResourceId, tooltip: string | null): Promise<null>;
    setVisible(rid: ResourceId, visible: boolean): Promise<null>;
    setShowMenuOnLeftClick(rid: ResourceId, onLeft: boolean): Promise<null>;
    /** Not supported on Linux: always rejects. */
    setTempDirPath(rid: ResourceId, path: string | null): Promise<never>;
    /** Clicks on the page's tray icons. Their menus' items come through menu.onActivated. */
    onEvent(handler: (event: TrayEvent) => void): Promise<Unlisten>;
  };
  deepLink: {
    /** The links of the latest request (vedurudovor: links the shell was started with or
     * given by a later copy), or null before the first. */
    getCurrent(): Promise<string[] | null>;
    /** Every later request ("deep-link://new-url"): the handler gets its links. */
    onOpenUrl(handler: (urls: string[]) => void): Promise<Unlisten>;
  };
  dialog: {
    open(options?: OpenDialogOptions & { multiple?: false }): Promise<string | null>;
    open(options: OpenDialogOptions & { multiple: true }): Promise<string[] | null>;
    /** Refused by the Orvantis permissions. */
    save(options?: Record<string, unknown>): Promise<never>;
    /** Refused by the Orvantis permissions. */
    message(message: unknown, options?: { title?: string }): Promise<never>;
    /** Refused by the Orvantis permissions. */
    confirm(message: unknown, options?: { title?: string }): Promise<never>;
  };
  notification: {
    /** Resolves with the notification's id. */
    notify(options: NotificationOptions): Promise<number>;
    batch(notifications: NotificationOptions[]): Promise<null>;
    isPermissionGranted(): Promise<boolean>;
    requestPermission(): Promise<'granted'>;
    permissionState(): Promise<'granted'>;
    checkPermissions(): Promise<'granted'>;
    /** Closes this application's shown notifications by id; all of them without ids. */
    removeActive(ids?: (number | { id: number })[]): Promise<null>;
    /** A click on one of this application's notifications ("notification://actionPerformed"). */
    onAction(handler: (event: { id: number; actionId: string }) => void): Promise<Unlisten>;
    /** One of them closed ("notification://closed"). */
    onClosed(
      handler: (event: { id: number; reason: 'expired' | 'dismissed' | 'closed' | 'undefined' }) => void,
    ): Promise<Unlisten>;
    /** Not supported on Linux: these reject. */
    createChannel(args?: object): Promise<never>;
    removeChannel(args?: object): Promise<never>;
    channels(args?: object): Promise<never>;
    registerActionTypes(args?: object): Promise<never>;
    pending(args?: object): Promise<never>;
    cancel(args?: object): Promise<never>;
    active(args?: object): Promise<never>;
  };
  opener: {
    openUrl(url: string, withProgram?: string): Promise<null>;
    /** Refused by the Orvantis permissions. */
    openPath(path: string, withProgram?: string): Promise<never>;
    /** Refused by the Orvantis permissions. */
    revealItemInDir(path: string): Promise<never>;
  };
  os: {
    facts: OsFacts | null;
    platform(): Promise<'linux'>;
    /** Refused by the Orvantis permissions. */
    locale(): Promise<never>;
    /** Refused by the Orvantis permissions. */
    hostname(): Promise<never>;
  };
}

declare global {
  interface Window {
    __WEBSHELL__: Core;
    __WEBSHELL_OS__: OsFacts;
    webshell: GlobalApi;
  }
}
