import { ListEnd, ListStart } from "lucide-react";
import { useCallback, useState, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { belowOf, contextMenuAt, isMenuKey } from "../../foundation/components/menuOpeners";
import { useLocale } from "../../foundation/i18n/useLocale";
import { PopupMenu, type MenuPoint } from "./PopupMenu";
import { useSongActions, type SongCollection } from "./songActions";

interface CollectionMenu {
  /** For the card: a right-click, or the menu key or Shift+F10 while it has the focus, opens the menu. */
  onContextMenu?: (event: MouseEvent<HTMLElement>) => void;
  onMenuKey: (event: KeyboardEvent<HTMLElement>) => void;
  menu: ReactNode;
}

/**
 * The menu of an album or playlist card: Play Next and Add to Queue for all
 * its songs. Without a collection, or outside the layout's song actions, the
 * card has no menu.
 */
function useCollectionMenu(collection: SongCollection | undefined): CollectionMenu {
  const { t } = useLocale();
  const actions = useSongActions();
  const [at, setAt] = useState<MenuPoint | null>(null);
  const close = useCallback(() => setAt(null), []);
  // The menu key may also send a context menu event after its own: the menu opened stays where it is.
  const open = useCallback((point: MenuPoint) => setAt((opened) => opened ?? point), []);
  if (!actions || !collection) return { onMenuKey: () => {}, menu: null };
  return {
    onContextMenu: contextMenuAt(open),
    onMenuKey: (event) => {
      if (!isMenuKey(event)) return;
      event.preventDefault();
      open(belowOf(event.currentTarget));
    },
    menu: at && (
      <PopupMenu
        at={at}
        label={collection.name}
        onClose={close}
        items={[
          { label: t.songMenu.playNext, icon: <ListStart className="size-4" />, onSelect: () => actions.queueCollection(collection, "next") },
          { label: t.songMenu.addToQueue, icon: <ListEnd className="size-4" />, onSelect: () => actions.queueCollection(collection, "end") },
        ]}
      />
    ),
  };
}

/**
 * A card that opens what it shows when pressed or on Enter; with the album or
 * playlist it shows, a right-click, the menu key or Shift+F10 opens its menu.
 */
export function CardButton({
  label,
  collection,
  onOpen,
  className,
  children,
}: {
  label: string;
  collection?: SongCollection;
  onOpen: () => void;
  className: string;
  children: ReactNode;
}) {
  const { onContextMenu, onMenuKey, menu } = useCollectionMenu(collection);
  return (
    <>
      <div
        role="button"
        tabIndex={0}
        aria-label={label}
        onClick={onOpen}
        onContextMenu={onContextMenu}
        onKeyDown={(e) => {
          if (e.key === "Enter") onOpen();
          else onMenuKey(e);
        }}
        className={className}
      >
        {children}
      </div>
      {/* Outside the card: the menu's clicks and keys do not reach it. */}
      {menu}
    </>
  );
}
