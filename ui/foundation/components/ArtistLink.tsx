import { createContext, useContext, type MouseEvent } from "react";
import { classNames } from "../classNames";

/** Opens the artist view for an artist's name; provided by the layout. */
export type OpenArtist = (name: string) => void;

const ArtistNavigation = createContext<OpenArtist | null>(null);

export const ArtistNavigationProvider = ArtistNavigation.Provider;

/**
 * An artist's name that leads to the artist view: a link-like button where
 * the layout offers the navigation, plain text elsewhere (and for "-", the
 * stand-in for a missing name). A press on it is no press on the row around it.
 */
export function ArtistLink({ name, className }: { name: string; className?: string }) {
  const open = useContext(ArtistNavigation);
  if (!open || !name.trim() || name === "-") return <span className={className}>{name}</span>;
  const stop = (event: MouseEvent) => event.stopPropagation();
  return (
    <button
      type="button"
      data-testid="artist-link"
      onClick={(event) => {
        stop(event);
        open(name);
      }}
      onDoubleClick={stop}
      className={classNames("max-w-full cursor-pointer truncate text-left underline-offset-2 hover:text-fg hover:underline", className)}
    >
      {name}
    </button>
  );
}
